/*
 * Implements a box whose scaled half size, from LocalExtents, feeds both the Bullet shape and the
 * closest-point clamp.
 */
#include "engine/physics/box_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/fields.hpp"
#include "engine/physics/physics_internal.hpp"

namespace engine {

void BoxCollider::SetSize(const Vec3& size) {
  if (size.x < 0.f || size.y < 0.f || size.z < 0.f) throw std::invalid_argument("size");
  size_ = size;
  GeometryChanged();
}

Vec3 BoxCollider::LocalExtents(const Vec3& scale) const { return glm::abs(size_ * scale) * 0.5f; }

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale) const {
  // A zero-sized axis still gets a little thickness in Bullet; LocalExtents itself stays
  // unclamped.
  Vec3 half = glm::max(LocalExtents(scale), Vec3(1e-4f));
  return std::make_unique<btBoxShape>(detail::ToBt(half));
}

Vec3 BoxCollider::ClosestPointInShape(const Vec3& p, const Vec3& scale) const {
  Vec3 e = LocalExtents(scale);
  return glm::clamp(p, -e, e);
}

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  // A copy is visited so that a loaded size passes SetSize's check and marks the geometry changed.
  Vec3 s = size_;
  v.Field("size", s);
  if (v.IsLoading()) SetSize(s);
}

}  // namespace engine
