#pragma once
// Points its object's `aimAxis` (local, +Z by default) at `target`, keeping `upAxis` toward world up, blended
// with the animated rotation by `weight` (0..1). Runs in the animation pass after the animators, so it
// bends the animated pose; several on one chain (spine, neck, head) share the turn by their weights.

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class AimConstraint final : public Behaviour {
  ENGINE_OBJECT(AimConstraint, Behaviour)

 public:
  ~AimConstraint() override;

  Transform* target() const { return target_.Get(); }
  void SetTarget(Transform* t) { target_ = Ref<Transform>(t); }
  float weight() const { return weight_; }
  void SetWeight(float w);
  const Vec3& aimAxis() const { return aimAxis_; }
  void SetAimAxis(const Vec3& a) { aimAxis_ = a; }
  const Vec3& upAxis() const { return upAxis_; }
  void SetUpAxis(const Vec3& a) { upAxis_ = a; }

  // Turns the object now (the animation pass calls it).
  void Apply();

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Transform> target_;
  float weight_ = 1.f;
  Vec3 aimAxis_{0.f, 0.f, 1.f};
  Vec3 upAxis_{0.f, 1.f, 0.f};
};

}  // namespace engine
