#include "engine/physics/character_joint.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/physics/physics_internal.hpp"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {

// Joint frame of the body: X along the twist axis, Y along the swing axis made orthogonal to it.
Quat AxisFrame(const Vec3& axis, const Vec3& swing) {
  Vec3 x = math::SafeNormalize(axis);
  if (x == Vec3(0.f)) x = math::kRight;
  Vec3 y = math::SafeNormalize(swing - x * glm::dot(swing, x));
  if (y == Vec3(0.f)) y = std::abs(x.y) < 0.9f ? math::SafeNormalize(math::kUp - x * x.y) : math::kForward;
  Vec3 z = glm::cross(x, y);
  return glm::quat_cast(glm::mat3(x, y, z));
}

float Rad(float degrees) { return degrees * math::kDeg2Rad; }

}  // namespace

void CharacterJoint::SetAxis(const Vec3& a) {
  axis_ = a;
  Rebuild();
}

void CharacterJoint::SetSwingAxis(const Vec3& a) {
  swingAxis_ = a;
  Rebuild();
}

void CharacterJoint::SetTwistLimits(float low, float high) {
  lowTwist_ = low;
  highTwist_ = high;
  Rebuild();
}

void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
  swing1_ = swing1;
  swing2_ = swing2;
  Rebuild();
}

std::unique_ptr<btTypedConstraint> CharacterJoint::MakeConstraint(btRigidBody& a, btRigidBody* b) {
  ownFrame_ = AxisFrame(axis_, swingAxis_);
  connectedFrame_ = RestRotation() * ownFrame_;
  btTransform frameA(ToBt(ownFrame_), ToBt(ScaledAnchor()));
  btTransform frameB(ToBt(connectedFrame_), ToBt(ScaledConnectedAnchor()));
  btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
  auto c = std::make_unique<btConeTwistConstraint>(a, other, frameA, frameB);
  const float minSpan = 0.02f;  // a zero cone makes the swing solver divide by zero
  float twist = std::max(std::abs(lowTwist_), std::abs(highTwist_));
  // Bullet's first swing span turns about the frame's Z axis, the second about Y (the swing axis).
  c->setLimit(std::max(minSpan, Rad(swing2_)), std::max(minSpan, Rad(swing1_)), std::max(minSpan, Rad(twist)));
  return c;
}

void CharacterJoint::AfterStep() {
  if (!enableProjection_) return;
  btRigidBody* a = BulletBodyA();
  if (!a || a->isStaticOrKinematicObject()) return;
  btRigidBody* b = BulletBodyB();
  btTransform ta = a->getWorldTransform();
  btTransform tb = b ? b->getWorldTransform() : btTransform::getIdentity();
  Vec3 posA = FromBt(ta.getOrigin());
  Quat rotA = FromBt(ta.getRotation());
  Quat rotB = FromBt(tb.getRotation());
  Vec3 anchorB = FromBt(tb.getOrigin()) + rotB * ScaledConnectedAnchor();
  bool changed = false;

  // Bent past the swing cone by more than the projection angle: turn back onto the cone's edge.
  Vec3 twistA = rotA * (ownFrame_ * math::kRight);
  Vec3 twistB = rotB * (connectedFrame_ * math::kRight);
  float angle = math::Angle(twistA, twistB);
  float cone = std::max(swing1_, swing2_);
  if (angle > cone + projectionAngle_) {
    Vec3 axis = math::SafeNormalize(glm::cross(twistA, twistB));
    if (axis != Vec3(0.f)) {
      Quat back = math::AngleAxis(angle - cone, axis);
      Vec3 anchorA = posA + rotA * ScaledAnchor();
      rotA = glm::normalize(back * rotA);
      posA = anchorA + back * (posA - anchorA);
      changed = true;
    }
  }
  // Stretched: bring the anchor back onto the connected anchor.
  Vec3 anchorA = posA + rotA * ScaledAnchor();
  if (glm::length(anchorA - anchorB) > projectionDistance_) {
    posA += anchorB - anchorA;
    changed = true;
  }
  if (!changed) return;
  btTransform fixed = ToBt(posA, rotA);
  a->setWorldTransform(fixed);
  a->setInterpolationWorldTransform(fixed);
}

void CharacterJoint::VisitFields(FieldVisitor& v) {
  Joint::VisitFields(v);
  v.Field("axis", axis_);
  v.Field("swingAxis", swingAxis_);
  v.Field("lowTwistLimit", lowTwist_);
  v.Field("highTwistLimit", highTwist_);
  v.Field("swing1Limit", swing1_);
  v.Field("swing2Limit", swing2_);
  v.Field("enableProjection", enableProjection_);
  v.Field("projectionDistance", projectionDistance_);
  v.Field("projectionAngle", projectionAngle_);
}

}  // namespace engine
