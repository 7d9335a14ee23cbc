#pragma once
// The rope tip's suction cup, on the pooled tip template. While the tip is enabled, its cup's blend
// shape 0 follows ShapeValue (weight 100 - 100 x ShapeValue: the bud opens as the tip flies); disabled,
// it goes back to the weight it was authored with. A tip spawned again shows its last ShapeValue until
// its new flight's first step.

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/observable_value.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace game {

class Sucker final : public engine::Behaviour {
  ENGINE_OBJECT(Sucker, engine::Behaviour)

 public:
  engine::ObservableValue<float> ShapeValue{0.f};

  engine::SkinnedMeshRenderer* SkinnedMesh() const { return _skinnedMesh.Get(); }
  float DefaultValue() const { return _defaultValue; }

  void VisitFields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetWeight(float weight);

  engine::Ref<engine::SkinnedMeshRenderer> _skinnedMesh;
  float _defaultValue = 0.f;
  engine::SubscriptionBag _compositeDisposable;
};

}  // namespace game
