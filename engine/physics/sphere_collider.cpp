/*
 * Builds the Bullet sphere and answers extent and closest-point queries from one radius, scaled by
 * the largest absolute axis.
 */
#include "engine/physics/sphere_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/fields.hpp"

namespace engine {

namespace {
float MaxAbs(const Vec3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }
}  // namespace

void SphereCollider::SetRadius(float radius) {
  if (!(radius >= 0.f)) throw std::invalid_argument("radius");
  radius_ = radius;
  GeometryChanged();
}

Vec3 SphereCollider::LocalExtents(const Vec3& scale) const { return Vec3(radius_ * MaxAbs(scale)); }

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale) const {
  // The floor keeps a zero radius or scale from giving Bullet a degenerate sphere.
  return std::make_unique<btSphereShape>(std::max(1e-4f, radius_ * MaxAbs(scale)));
}

Vec3 SphereCollider::ClosestPointInShape(const Vec3& p, const Vec3& scale) const {
  float r = radius_ * MaxAbs(scale);
  float len = glm::length(p);
  // Inside points return unchanged, which also avoids dividing by a zero length. With r = 1, (0,
  // 0, 4) becomes (0, 0, 1).
  return len <= r ? p : p * (r / len);
}

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  float r = radius_;
  v.Field("radius", r);
  if (v.IsLoading()) SetRadius(r);
}

}  // namespace engine
