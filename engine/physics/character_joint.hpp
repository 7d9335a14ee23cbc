#pragma once
// A ball-and-socket joint with limits, for ragdoll limbs: twist about `axis` within
// [lowTwistLimit, highTwistLimit] degrees, swing about `swingAxis` within swing1Limit degrees and about
// the third axis within swing2Limit degrees (axes in the body's local space).
//
// With projection on, a joint stretched past projectionDistance (metres) or bent past its swing limit by
// more than projectionAngle (degrees) after a step is snapped back onto its limits, which keeps limp
// bodies from coming apart. Bullet's cone-twist limit is symmetric about zero: the twist range used is
// the larger of the two twist limits' magnitudes.

#include "engine/physics/joint.hpp"

namespace engine {

class CharacterJoint final : public Joint {
  ENGINE_OBJECT(CharacterJoint, Joint)

 public:
  const Vec3& axis() const { return axis_; }
  void SetAxis(const Vec3& a);
  const Vec3& swingAxis() const { return swingAxis_; }
  void SetSwingAxis(const Vec3& a);
  float lowTwistLimit() const { return lowTwist_; }
  float highTwistLimit() const { return highTwist_; }
  void SetTwistLimits(float low, float high);
  float swing1Limit() const { return swing1_; }
  float swing2Limit() const { return swing2_; }
  void SetSwingLimits(float swing1, float swing2);
  bool enableProjection() const { return enableProjection_; }
  void SetEnableProjection(bool on) { enableProjection_ = on; }
  float projectionDistance() const { return projectionDistance_; }
  void SetProjectionDistance(float d) { projectionDistance_ = d; }
  float projectionAngle() const { return projectionAngle_; }
  void SetProjectionAngle(float a) { projectionAngle_ = a; }

  void VisitFields(FieldVisitor& v) override;

 protected:
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b) override;
  void AfterStep() override;

 private:
  Vec3 axis_{1.f, 0.f, 0.f};
  Vec3 swingAxis_{0.f, 1.f, 0.f};
  float lowTwist_ = -20.f;
  float highTwist_ = 70.f;
  float swing1_ = 40.f;
  float swing2_ = 40.f;
  bool enableProjection_ = false;
  float projectionDistance_ = 0.1f;
  float projectionAngle_ = 180.f;
  // Joint frame in the connected side's space, fixed when built (for projection).
  Quat connectedFrame_ = math::Identity();
  Quat ownFrame_ = math::Identity();
};

}  // namespace engine
