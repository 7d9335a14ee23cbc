#pragma once
// Fades and gates a UI subtree: alpha multiplies every graphic below; blocksRaycasts false makes the
// subtree transparent to pointers; interactable false disables its buttons. Groups multiply down the
// hierarchy unless ignoreParentGroups.

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"

namespace engine {

class SceneObject;

class CanvasGroup : public Behaviour {
  ENGINE_OBJECT(CanvasGroup, Behaviour)

 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool b) { blocksRaycasts_ = b; }
  bool interactable() const { return interactable_; }
  void SetInteractable(bool b) { interactable_ = b; }
  bool ignoreParentGroups() const { return ignoreParent_; }
  void SetIgnoreParentGroups(bool b) { ignoreParent_ = b; }

  // The combined effect of the enabled groups on an object and its ancestors.
  struct Effect {
    float alpha = 1.f;
    bool blocksRaycasts = true;
    bool interactable = true;
  };
  static Effect EffectOn(const SceneObject& object);

  void VisitFields(FieldVisitor& v) override;

 private:
  float alpha_ = 1.f;
  bool blocksRaycasts_ = true;
  bool interactable_ = true;
  bool ignoreParent_ = false;
};

}  // namespace engine
