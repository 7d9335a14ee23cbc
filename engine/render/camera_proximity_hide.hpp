#pragma once
// Hides the renderers of its object's hierarchy while the main camera is closer than `distance` to
// `point` (this object's transform when unset), and shows them again once it is farther: a camera that
// a wall pushes into a character shows the scene, not the inside of the character. Checked after the
// updates, with the camera where the last frame left it.

#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class CameraProximityHide final : public Behaviour {
  ENGINE_OBJECT(CameraProximityHide, Behaviour)

 public:
  float distance() const { return distance_; }
  void SetDistance(float d) { distance_ = d; }
  Transform* point() const { return point_.Get(); }
  void SetPoint(Transform* t) { point_ = Ref<Transform>(t); }
  bool hidden() const { return hidden_; }

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  void Show(bool shown);

  float distance_ = 1.f;
  Ref<Transform> point_;
  bool hidden_ = false;
  // The renderers it hid, and only those: one that was off before stays off.
  std::vector<Ref<Renderer>> renderers_;
  std::vector<Ref<Renderer>> hiddenByUs_;
};

}  // namespace engine
