#pragma once
// Base of the joints. A joint ties the Rigidbody on its own object (required) to `connectedBody`, or to
// a fixed point of the world when that is null. It acts while it is enabled on an active object and
// both bodies are in the world; it is rebuilt whenever one of them is.
//
// `anchor` is in the joint body's local space. `connectedAnchor` is in the connected body's local space,
// or in world space without a connected body. With autoConfigureConnectedAnchor on, the connected anchor
// is taken, each time the joint is built, as the point that coincides with the anchor then.

#include <memory>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

class btRigidBody;
class btTypedConstraint;

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct JointSlot;
}

class Joint : public Behaviour {
  ENGINE_OBJECT(Joint, Behaviour)

 public:
  Joint();
  ~Joint() override;

  Rigidbody* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  const Vec3& anchor() const { return anchor_; }
  void SetAnchor(const Vec3& a);
  const Vec3& connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vec3& a);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  // Scale the share of the joint's effort that each side takes (1 = by mass).
  float massScale() const { return massScale_; }
  void SetMassScale(float s);
  float connectedMassScale() const { return connectedMassScale_; }
  void SetConnectedMassScale(float s);

  // The anchor and the connected anchor in world space, at the bodies' current placement.
  Vec3 WorldAnchor() const;
  Vec3 WorldConnectedAnchor() const;
  // True while the joint acts in the world.
  bool IsActive() const;

  void VisitFields(FieldVisitor& v) override;

 protected:
  // The Bullet constraint for the two bodies (b null: the world); null for joints that act by forces.
  virtual std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b) = 0;
  // Called by the world around each simulation step while the joint is active.
  virtual void BeforeStep(float /*dt*/) {}
  virtual void AfterStep() {}
  // A setting the constraint was built with changed: rebuild it before the next step.
  void Rebuild();
  Rigidbody* OwnBody() const;
  // The Bullet bodies the joint acts on while active (B null: the world).
  btRigidBody* BulletBodyA() const;
  btRigidBody* BulletBodyB() const;
  // This body's rotation relative to the connected one (or the world) when the joint was first built.
  Quat RestRotation() const;
  // Anchors in the bodies' unscaled frames (the connected one in world space without a connected body).
  Vec3 ScaledAnchor() const;
  Vec3 ScaledConnectedAnchor() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_{0.f};
  Vec3 connectedAnchor_{0.f};
  bool autoConfigure_ = true;
  float massScale_ = 1.f;
  float connectedMassScale_ = 1.f;
  std::unique_ptr<detail::JointSlot> slot_;
};

}  // namespace engine
