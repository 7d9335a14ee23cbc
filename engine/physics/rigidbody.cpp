/*
 * Connects a scene object's body component to the Bullet body held in its slot. Settings such as
 * mass and drag live in fields and are pushed to Bullet through the physics world, so they can be
 * set before a Bullet body exists. Velocities, forces and sleep state live in Bullet itself and
 * are reached through Body(), which may sync the world first. Enabling registers the body with the
 * world; disabling or destroying removes it. Move requests are just recorded in the slot.
 */
#include "engine/physics/rigidbody.hpp"

#include <stdexcept>

#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/physics/collider.hpp"

namespace engine {

using detail::FromBt;
using detail::ToBt;

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.Get();
  return c ? c->attachedRigidbody() : nullptr;
}

// The owner record points back at this object and at the slot's own child list. The slot sits on
// the heap behind a unique_ptr, so both pointers hold for the component's lifetime.
Rigidbody::Rigidbody() : slot_(std::make_unique<detail::BodySlot>()) {
  slot_->owner.body = this;
  slot_->owner.children = &slot_->children;
}

// A body disabled earlier reaches RemoveBody a second time here, so that call has to accept a body
// already removed. TryGet covers a world that is gone by now.
Rigidbody::~Rigidbody() {
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RemoveBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RemoveBody(*this);
}

// Although const, this may sync the whole world. It returns null for a body that is not in the
// world even after that, so callers must handle null.
btRigidBody* Rigidbody::Body() const {
  // A body enabled this frame enters Bullet at the next sync; forces and velocities given before that
  // must not be lost.
  if (slot_->registered && !slot_->inWorld)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->Sync();
  return slot_->inWorld ? slot_->body.get() : nullptr;
}

void Rigidbody::PushSettings() {
  // Before a Bullet body exists the fields alone carry the settings.
  if (!slot_->body) return;
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RefreshBodySettings(*this);
}

void Rigidbody::SetMass(float mass) {
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // along with zero and negatives.
  if (!(mass > 0.f)) throw std::invalid_argument("mass");
  mass_ = mass;
  PushSettings();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (slot_->body) {
    // The body keeps its place: what the transform says now is where it starts simulating (or moving).
    const Transform& t = transform();
    btTransform pose = ToBt(t.position(), t.rotation());
    // Motion state, world transform and interpolation transform must agree, or Bullet could go on
    // from a stale pose. Recording the transform's version marks this placement as already synced,
    // and clearing the pending flags drops moves queued under the former mode.
    slot_->motion->pose = pose;
    slot_->body->setWorldTransform(pose);
    slot_->body->setInterpolationWorldTransform(pose);
    slot_->syncedVersion = t.version();
    slot_->pendingPosition = slot_->pendingRotation = false;
  }
  PushSettings();
  // A mesh collider may ride a kinematic body but not a simulated one.
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->MarkStructureDirty();
}

void Rigidbody::SetUseGravity(bool gravity) {
  useGravity_ = gravity;
  PushSettings();
}

void Rigidbody::SetDrag(float drag) {
  if (!(drag >= 0.f)) throw std::invalid_argument("drag");
  drag_ = drag;
  PushSettings();
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!(drag >= 0.f)) throw std::invalid_argument("drag");
  angularDrag_ = drag;
  PushSettings();
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  collisionMode_ = mode;
  PushSettings();
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = Body();
  return b ? FromBt(b->getLinearVelocity()) : Vec3(0.f);
}

void Rigidbody::SetVelocity(const Vec3& v) {
  // Ignored without a body in the world or while kinematic. Setting a velocity does not wake a
  // sleeping Bullet body, hence the activate call.
  if (btRigidBody* b = Body(); b && !isKinematic_) {
    b->setLinearVelocity(ToBt(v));
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = Body();
  return b ? FromBt(b->getAngularVelocity()) : Vec3(0.f);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (btRigidBody* b = Body(); b && !isKinematic_) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

// Reads the simulation's pose, which can differ from the transform until the two are synced.
Vec3 Rigidbody::position() const {
  btRigidBody* b = Body();
  return b ? FromBt(b->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
  btRigidBody* b = Body();
  return b ? FromBt(b->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = Body();
  if (!b || isKinematic_) return;
  b->activate(true);
  // Force and Acceleration add up until the next step integrates them; Impulse and VelocityChange
  // alter the velocity at once. Multiplying by mass cancels Bullet's division by it: acceleration
  // 3 on mass 2 becomes force 6, and 6 / 2 = 3.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * mass_)); break;
  }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  btRigidBody* b = Body();
  if (!b || isKinematic_) return;
  b->activate(true);
  // Bullet takes the offset from the body's origin, in world axes, and adds the torque rel x
  // force.
  btVector3 rel = ToBt(position) - b->getWorldTransform().getOrigin();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * mass_), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * mass_), rel); break;
  }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  btRigidBody* b = Body();
  if (!b || isKinematic_) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(torque)); break;
    // Inverting the inverse inertia tensor gives the inertia in world axes, so the resulting
    // angular acceleration is the requested one whatever the body's shape or mass. VelocityChange
    // below does the same for angular velocity.
    case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * ToBt(torque)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange:
      b->applyTorqueImpulse(b->getInvInertiaTensorWorld().inverse() * ToBt(torque));
      break;
  }
}

void Rigidbody::MovePosition(const Vec3& p) {
  slot_->movePosition = p;
  slot_->pendingPosition = true;
  // The slot holds a full pose, so the half not requested is filled from the transform. If a
  // rotation is already pending it is kept, which lets MovePosition and MoveRotation be called in
  // either order.
  if (!slot_->pendingRotation) slot_->moveRotation = transform().rotation();
}

void Rigidbody::MoveRotation(const Quat& q) {
  slot_->moveRotation = q;
  slot_->pendingRotation = true;
  if (!slot_->pendingPosition) slot_->movePosition = transform().position();
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Body();
  return b && !isKinematic_ && !b->isActive();
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Body()) b->activate(true);
}

void Rigidbody::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  // The visitor works on copies, so loaded values pass through the setters with their checks and
  // pushes. Mass goes first: a loaded mass of 0 throws before any of these fields has changed.
  float mass = mass_, drag = drag_, angularDrag = angularDrag_;
  bool kinematic = isKinematic_, gravity = useGravity_;
  CollisionDetectionMode mode = collisionMode_;
  v.Field("mass", mass);
  v.Field("isKinematic", kinematic);
  v.Field("useGravity", gravity);
  v.Field("drag", drag);
  v.Field("angularDrag", angularDrag);
  v.Field("collisionDetectionMode", mode);
  if (v.IsLoading()) {
    SetMass(mass);
    SetIsKinematic(kinematic);
    SetUseGravity(gravity);
    SetDrag(drag);
    SetAngularDrag(angularDrag);
    SetCollisionDetectionMode(mode);
  }
}

}  // namespace engine
