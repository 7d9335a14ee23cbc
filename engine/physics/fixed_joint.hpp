#pragma once
// Holds its body at the placement relative to the connected body (or the world) that it had when the
// joint was built.

#include "engine/physics/joint.hpp"

namespace engine {

class FixedJoint final : public Joint {
  ENGINE_OBJECT(FixedJoint, Joint)

 protected:
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b) override;
};

}  // namespace engine
