#pragma once
// Internal to engine/physics: the Bullet side of the components (slots) and glm <-> Bullet conversions.
// Only the module's .cpp files and internal headers include it; public headers stay free of Bullet.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class Joint;

namespace detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet collision object stands for: a collider on its own, or a body (whose compound children
// are its colliders, by child index).
struct Owner {
  Collider* collider = nullptr;
  Rigidbody* body = nullptr;
  const std::vector<Collider*>* children = nullptr;  // a body's compound children
};

// The collider behind a hit on `object`; `child` is the compound child index Bullet reports (-1: none).
inline Collider* ColliderOf(const btCollisionObject* object, int child) {
  auto* owner = object ? static_cast<const Owner*>(object->getUserPointer()) : nullptr;
  if (!owner) return nullptr;
  if (owner->collider) return owner->collider;
  if (!owner->children || owner->children->empty()) return nullptr;
  if (child < 0 || child >= static_cast<int>(owner->children->size())) return owner->children->front();
  return (*owner->children)[static_cast<std::size_t>(child)];
}

inline const Owner* OwnerOf(const btCollisionObject* o) {
  return o ? static_cast<const Owner*>(o->getUserPointer()) : nullptr;
}

struct ColliderSlot {
  Owner owner;
  bool registered = false;
  // The world's count of joins when this collider last joined it (AddCollider): what one step reports
  // is ordered by it, not by address, so that every run and build agrees.
  std::uint64_t joinOrder = 0;
  std::unique_ptr<btCollisionShape> shape;
  Vec3 shapeScale{0.f};
  bool shapeDirty = true;
  // A collider that is not part of a body's compound has an object of its own (static or trigger).
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  int objectLayer = -1;
  bool objectTrigger = false;
  // The body whose compound holds this collider, if any.
  Rigidbody* body = nullptr;
  unsigned syncedVersion = ~0u;
  // A trigger's pose at the last trigger pass: fast triggers are swept from there.
  btTransform lastTriggerPose = btTransform::getIdentity();
  bool hasLastTriggerPose = false;
  bool warnedStaticMesh = false;
};

// The pose a kinematic body moves to; Bullet reads it at the start of each step and derives the body's
// velocity from the change, so that what it touches is pushed.
struct BodyMotionState final : public btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform& t) override { pose = t; }
};

struct BodySlot {
  Owner owner;
  bool registered = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // for a body without colliders
  std::unique_ptr<BodyMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  int layer = -1;
  std::vector<Collider*> children;  // compound order
  bool rebuild = true;
  unsigned syncedVersion = ~0u;
  bool pendingPosition = false;
  bool pendingRotation = false;
  Vec3 movePosition{0.f};
  Quat moveRotation{1.f, 0.f, 0.f, 0.f};
  // The object's depth in the hierarchy, as of SceneObject::structureVersion() depthStructure.
  int depth = 0;
  std::uint64_t depthStructure = ~std::uint64_t{0};
};

struct JointSlot {
  bool registered = false;
  std::unique_ptr<btTypedConstraint> constraint;
  bool inWorld = false;  // acting: bodies present (constraint may be null for force joints)
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
  bool dirty = true;
  bool configured = false;  // the connected anchor was auto-configured once
  // Own body's rotation relative to the connected side (or the world) when first built: joints that
  // are rebuilt (a body re-entering the world) keep their original rest pose.
  Quat restRotation{1.f, 0.f, 0.f, 0.f};
};

}  // namespace detail
}  // namespace engine
