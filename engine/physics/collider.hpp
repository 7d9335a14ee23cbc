#pragma once
// Base of the collision shapes. A collider lives in the physics world while it is enabled on an active
// object. Solid colliders under a Rigidbody (on the same object or an ancestor, the nearest one) move with
// that body; the others are static and follow their transform, which may be moved at any time. Triggers
// never collide: they report OnTriggerEnter (see PhysicsWorld) and answer casts by the trigger policy.
//
// Geometry is in the object's local space and scales with the transform's lossy scale. A collider carried
// by a body keeps the placement relative to the body that it had when the body took it in (enabling,
// resizing or re-layering any of the body's colliders retakes them all).

#include <memory>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/bounds.hpp"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderSlot;
}

class Collider : public Behaviour {
  ENGINE_OBJECT(Collider, Behaviour)

 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Centre of the shape in local space (mesh colliders have none).
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c);

  // The body this collider moves with (nearest Rigidbody on this object or an ancestor), or null.
  Rigidbody* attachedRigidbody() const;
  // The point of the collider's surface or volume nearest to `position` (world space); the position
  // itself when it lies inside.
  Vec3 ClosestPoint(const Vec3& position) const;
  // World-space box around the shape at the transform's current placement.
  Bounds bounds() const;

  void VisitFields(FieldVisitor& v) override;

  // The Bullet shape for a given world scale (for the world and tests that compare with raw Bullet).
  // Null when the geometry is empty.
  virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const = 0;

 protected:
  // Nearest point of the scaled shape, in the shape's frame (origin at the scaled centre, axes of the
  // transform's rotation).
  virtual Vec3 ClosestPointInShape(const Vec3& p, const Vec3& scale) const = 0;
  // Half size of the scaled shape's box in the shape's frame.
  virtual Vec3 LocalExtents(const Vec3& scale) const = 0;
  // Geometry fields changed: the world rebuilds the shape before its next step or query.
  void GeometryChanged();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vec3 center_{0.f};
  std::unique_ptr<detail::ColliderSlot> slot_;
};

}  // namespace engine
