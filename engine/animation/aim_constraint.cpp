/*
 * Turns an object toward a target on top of its animated rotation. While enabled it is listed in
 * the animation world, which calls Apply after the animators; disabling or destroying it takes it
 * off the list. Apply then blends from the current world rotation to the aimed one by the weight.
 */
#include "engine/animation/aim_constraint.hpp"

#include "engine/animation/animation_world.hpp"
#include "engine/animation/weight.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

AimConstraint::~AimConstraint() {
  if (AnimationWorld* w = AnimationWorld::TryGet()) w->Remove(*this);
}

void AimConstraint::OnEnable() { AnimationWorld::Get().Add(*this); }

void AimConstraint::OnDisable() {
  if (AnimationWorld* w = AnimationWorld::TryGet()) w->Remove(*this);
}

void AimConstraint::SetWeight(float w) { weight_ = animation::Weight01(w); }

void AimConstraint::Apply() {
  Transform* target = target_.Get();
  if (!target || weight_ <= 0.f) return;
  Transform& t = transform();
  Vec3 dir = math::SafeNormalize(target->position() - t.position());
  // A target at the object's own position gives no direction, so the animated rotation stays.
  if (dir == Vec3(0.f)) return;
  // The rotation that puts aimAxis on dir with upAxis toward world up.
  Quat axes = math::LookRotation(aimAxis_, upAxis_);
  // The inverse takes aimAxis to +Z, then the look rotation takes +Z to dir. With the default axes
  // the inverse changes nothing.
  Quat aimed = math::LookRotation(dir, math::kUp) * glm::inverse(axes);
  t.SetRotation(glm::normalize(math::Slerp(t.rotation(), aimed, weight_)));
}

void AimConstraint::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("target", target_);
  float w = weight_;
  v.Field("weight", w);
  v.Field("aimAxis", aimAxis_);
  v.Field("upAxis", upAxis_);
  // Loaded weights go through the setter, so they obey the same range as those set in code.
  if (v.IsLoading()) SetWeight(w);
}

}  // namespace engine
