/*
 * Holds the settings common to all joints and the bookkeeping behind their constraints. Setters
 * store a value and raise the slot's dirty flag; those that affect the held pose also clear
 * configured. Derived joints read the rest rotation and scaled anchors from here when they make
 * their Bullet constraint, and the Bullet bodies after a step.
 */
#include "engine/physics/joint.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

Joint::Joint() : slot_(std::make_unique<detail::JointSlot>()) {}

Joint::~Joint() {
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RemoveJoint(*this);
}

void Joint::OnEnable() {
  // A joint switched on anew holds the pose it finds (a body re-entering the world keeps the old one).
  slot_->configured = false;
  PhysicsWorld::Get().AddJoint(*this);
}

void Joint::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RemoveJoint(*this);
}

Rigidbody* Joint::OwnBody() const { return gameObject().GetComponent<Rigidbody>(); }

void Joint::Rebuild() { slot_->dirty = true; }

// Null while the joint is out of the world, so callers must check before using the body.
btRigidBody* Joint::BulletBodyA() const { return slot_->inWorld ? slot_->a : nullptr; }
btRigidBody* Joint::BulletBodyB() const { return slot_->inWorld ? slot_->b : nullptr; }
Quat Joint::RestRotation() const { return slot_->restRotation; }

Vec3 Joint::ScaledAnchor() const {
  Rigidbody* own = OwnBody();
  // Bullet frames carry no scale, so it is multiplied in here: anchor (0,1,0) on a body scaled by
  // 2 becomes (0,2,0).
  return anchor_ * (own ? own->transform().lossyScale() : transform().lossyScale());
}

Vec3 Joint::ScaledConnectedAnchor() const {
  Rigidbody* other = connectedBody();
  // Without a connected body the anchor is a world-space point, so no scale applies.
  return other ? connectedAnchor_ * other->transform().lossyScale() : connectedAnchor_;
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = Ref<Rigidbody>(body);
  // The rest pose was relative to the former body and must be taken again for the new one.
  slot_->configured = false;
  Rebuild();
}

void Joint::SetAnchor(const Vec3& a) {
  anchor_ = a;
  slot_->configured = false;
  Rebuild();
}

void Joint::SetConnectedAnchor(const Vec3& a) {
  connectedAnchor_ = a;
  // Unlike SetAnchor, this leaves configured alone, so an explicit connected anchor does not ask
  // for a new rest pose.
  Rebuild();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  slot_->configured = false;
  Rebuild();
}

void Joint::SetMassScale(float s) {
  massScale_ = s;
  Rebuild();
}

void Joint::SetConnectedMassScale(float s) {
  connectedMassScale_ = s;
  Rebuild();
}

bool Joint::IsActive() const { return slot_->inWorld; }

Vec3 Joint::WorldAnchor() const {
  Rigidbody* own = OwnBody();
  if (!own) return transform().TransformPoint(anchor_);
  // Position and rotation come from the body, not its transform; only the scale, which the body's
  // pose lacks, is read from the transform.
  return own->position() + own->rotation() * (anchor_ * own->transform().lossyScale());
}

Vec3 Joint::WorldConnectedAnchor() const {
  Rigidbody* other = connectedBody();
  if (!other) return connectedAnchor_;
  return other->position() + other->rotation() * (connectedAnchor_ * other->transform().lossyScale());
}

void Joint::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("connectedBody", connectedBody_);
  v.Field("anchor", anchor_);
  v.Field("connectedAnchor", connectedAnchor_);
  v.Field("autoConfigureConnectedAnchor", autoConfigure_);
  v.Field("massScale", massScale_);
  v.Field("connectedMassScale", connectedMassScale_);
  // The fields are visited in place, bypassing the setters, so both flags are updated once here
  // after all values are in.
  if (v.IsLoading()) {
    slot_->configured = false;
    Rebuild();
  }
}

}  // namespace engine
