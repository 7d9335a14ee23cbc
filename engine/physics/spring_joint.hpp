#pragma once
// A spring between the anchor and the connected anchor. It is slack while their distance lies within
// [minDistance, maxDistance]; outside, it pulls (or pushes) back toward the nearer limit with
// spring * excess, less damper * the relative speed along the spring. Each side's share is scaled by its
// mass scale (massScale for this body, connectedMassScale for the connected one).

#include "engine/physics/joint.hpp"

namespace engine {

class SpringJoint final : public Joint {
  ENGINE_OBJECT(SpringJoint, Joint)

 public:
  float spring() const { return spring_; }
  void SetSpring(float k) { spring_ = k; }
  float damper() const { return damper_; }
  void SetDamper(float c) { damper_ = c; }
  float minDistance() const { return minDistance_; }
  void SetMinDistance(float d) { minDistance_ = d; }
  float maxDistance() const { return maxDistance_; }
  void SetMaxDistance(float d) { maxDistance_ = d; }
  // The force along the spring (positive pulls the ends together) at the current placement.
  float CurrentForce() const;

  void VisitFields(FieldVisitor& v) override;

 protected:
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b) override;
  void BeforeStep(float dt) override;

 private:
  float spring_ = 10.f;
  float damper_ = 0.2f;
  float minDistance_ = 0.f;
  float maxDistance_ = 0.f;
};

}  // namespace engine
