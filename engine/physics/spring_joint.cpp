/*
 * Implements the spring as forces applied before each step instead of a Bullet constraint.
 * BeforeStep takes the signed magnitude from CurrentForce and pushes both ends along the line
 * between the anchors.
 */
#include "engine/physics/spring_joint.hpp"

#include "engine/core/fields.hpp"
#include "engine/physics/physics_internal.hpp"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {

Vec3 PointVelocity(const btRigidBody* b, const Vec3& p) {
  if (!b) return Vec3(0.f);
  return FromBt(b->getVelocityInLocalPoint(ToBt(p) - b->getWorldTransform().getOrigin()));
}

}  // namespace

std::unique_ptr<btTypedConstraint> SpringJoint::MakeConstraint(btRigidBody&, btRigidBody*) {
  return nullptr;  // acts by forces, see BeforeStep
}

float SpringJoint::CurrentForce() const {
  Vec3 a = WorldAnchor(), b = WorldConnectedAnchor();
  Vec3 d = b - a;
  float dist = glm::length(d);
  float excess = 0.f;
  if (dist > maxDistance_)
    excess = dist - maxDistance_;
  else if (dist < minDistance_)
    excess = dist - minDistance_;
  // Excess is signed: with limits 1 and 2, distance 3 gives 1 and distance 0.5 gives -0.5.
  if (excess == 0.f) return 0.f;
  // Coincident anchors have no direction, so up stands in and avoids a division by zero.
  Vec3 n = dist > 1e-6f ? d / dist : Vec3(0.f, 1.f, 0.f);
  float relSpeed = glm::dot(PointVelocity(BulletBodyB(), b) - PointVelocity(BulletBodyA(), a), n);
  // Relative speed is positive while the ends separate, so damping adds to the pull then: 10 * 1 +
  // 0.2 * 2 = 10.4.
  return spring_ * excess + damper_ * relSpeed;
}

void SpringJoint::BeforeStep(float) {
  btRigidBody* ba = BulletBodyA();
  btRigidBody* bb = BulletBodyB();
  if (!ba) return;
  float f = CurrentForce();
  // Returning before activate lets bodies on a slack spring fall asleep.
  if (f == 0.f) return;
  Vec3 a = WorldAnchor(), b = WorldConnectedAnchor();
  Vec3 d = b - a;
  float dist = glm::length(d);
  Vec3 n = dist > 1e-6f ? d / dist : Vec3(0.f, 1.f, 0.f);
  Vec3 force = n * f;
  if (!ba->isStaticOrKinematicObject()) {
    ba->activate(true);
    ba->applyForce(ToBt(force * massScale()), ToBt(a) - ba->getWorldTransform().getOrigin());
  }
  if (bb && !bb->isStaticOrKinematicObject()) {
    bb->activate(true);
    bb->applyForce(ToBt(-force * connectedMassScale()), ToBt(b) - bb->getWorldTransform().getOrigin());
  }
}

void SpringJoint::VisitFields(FieldVisitor& v) {
  Joint::VisitFields(v);
  v.Field("spring", spring_);
  v.Field("damper", damper_);
  v.Field("minDistance", minDistance_);
  v.Field("maxDistance", maxDistance_);
}

}  // namespace engine
