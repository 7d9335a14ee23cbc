/*
 * Connects a collider to the physics world and answers geometric queries from its transform.
 * Enabling registers it, while disabling or destroying it removes it. Field changes only set dirty
 * marks through GeometryChanged. ClosestPoint and bounds compute the placement themselves and
 * leave the shape's own geometry to the derived class.
 */
#include "engine/physics/collider.hpp"

#include <btBulletDynamicsCommon.h>

#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

Collider::Collider() : slot_(std::make_unique<detail::ColliderSlot>()) { slot_->owner.collider = this; }

Collider::~Collider() {
  // The derived part is already destroyed here, so removal must not reach the pure virtual shape
  // methods.
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RemoveCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  GeometryChanged();
}

void Collider::SetCenter(const Vec3& c) {
  center_ = c;
  GeometryChanged();
}

void Collider::GeometryChanged() {
  // Set even while unregistered, so that the change stays recorded in the slot; the world is told
  // only about registered colliders.
  slot_->shapeDirty = true;
  if (slot_->registered)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->MarkStructureDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
  for (SceneObject* o = &gameObject(); o; o = o->parent()) {
    Rigidbody* b = o->GetComponent<Rigidbody>();
    // A disabled body does not end the search: an active one further up can still be the answer.
    if (b && b->isActiveAndEnabled()) return b;
  }
  return nullptr;
}

Vec3 Collider::ClosestPoint(const Vec3& position) const {
  const Transform& t = transform();
  Vec3 scale = t.lossyScale();
  Quat rot = t.rotation();
  Vec3 origin = t.position() + rot * (center_ * scale);
  // Undoes rotation and position but not scale, since the shape methods expect a point in the
  // already scaled frame.
  Vec3 local = glm::inverse(rot) * (position - origin);
  return origin + rot * ClosestPointInShape(local, scale);
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  Vec3 scale = t.lossyScale();
  Vec3 e = LocalExtents(scale);
  Vec3 origin = t.position() + t.rotation() * (center_ * scale);
  // Extents of a rotated box: |R| * e.
  glm::mat3 r = glm::mat3_cast(t.rotation());
  Vec3 world(0.f);
  // r[i] is a column, the world direction of local axis i. Extents (2,1,1) turned 90 degrees about
  // Z become (1,2,1).
  for (int i = 0; i < 3; ++i) world += glm::abs(r[i]) * e[i];
  return Bounds{origin, world};
}

void Collider::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  bool trigger = isTrigger_;
  v.Field("isTrigger", trigger);
  Vec3 c = center_;
  v.Field("center", c);
  if (v.IsLoading()) {
    // Loading goes through the setters so that changed values also mark the geometry dirty.
    SetIsTrigger(trigger);
    SetCenter(c);
  }
}

}  // namespace engine
