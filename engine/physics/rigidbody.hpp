#pragma once
// A body simulated by the physics world. Its shape is made of the solid colliders attached to it (on its
// object and on descendants that have no nearer Rigidbody). The body's frame is its object's transform.
//
// Simulated bodies drive their transform after each physics step; writing the transform of a simulated
// body teleports it. Kinematic bodies follow their transform (or MovePosition/MoveRotation, applied in the
// next step) and push the simulated bodies they touch, with the velocity of their motion.
//
// Drag follows the usual game-engine rule: each step multiplies the velocity by 1 / (1 + drag * dt).

#include <memory>

#include "engine/core/behaviour.hpp"
#include "engine/core/enum_traits.hpp"
#include "engine/core/math.hpp"

class btRigidBody;

namespace engine {

ENGINE_ENUM(ForceMode, Force, Acceleration, Impulse, VelocityChange)
// Continuous modes sweep the body against static geometry (Bullet's swept-sphere CCD); the speculative
// mode maps to the same sweep, since Bullet has no speculative contacts. Bullet sweeps only a body made of
// one collider at the body's own origin; a body of several colliders is stepped discretely.
ENGINE_ENUM(CollisionDetectionMode, Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative)

class PhysicsWorld;
namespace detail {
struct BodySlot;
}

class Rigidbody final : public Behaviour {
  ENGINE_OBJECT(Rigidbody, Behaviour)

 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  // Throws std::invalid_argument("mass") for a mass that is not positive.
  void SetMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool gravity);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  CollisionDetectionMode collisionDetectionMode() const { return collisionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);
  // World position and rotation of the body (the transform's, for a body not in the world).
  Vec3 position() const;
  Quat rotation() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Kinematic: moves there during the next physics step, pushing what it touches. Simulated: teleports.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  bool IsSleeping() const;
  void WakeUp();

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  // Forces accumulate here while the body is outside the world and are dropped with it.
  btRigidBody* Body() const;
  void PushSettings();

  float mass_ = 1.f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  CollisionDetectionMode collisionMode_ = CollisionDetectionMode::Discrete;
  std::unique_ptr<detail::BodySlot> slot_;
};

}  // namespace engine
