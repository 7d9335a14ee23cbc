#include "engine/physics/fixed_joint.hpp"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include "engine/physics/physics_internal.hpp"

namespace engine {

std::unique_ptr<btTypedConstraint> FixedJoint::MakeConstraint(btRigidBody& a, btRigidBody* b) {
  // worldA * frameA == worldB * frameB holds at the rest pose: rotA = rotB * rest.
  btTransform frameA(btQuaternion::getIdentity(), detail::ToBt(ScaledAnchor()));
  btTransform frameB(detail::ToBt(RestRotation()), detail::ToBt(ScaledConnectedAnchor()));
  btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
  return std::make_unique<btFixedConstraint>(a, other, frameA, frameB);
}

}  // namespace engine
