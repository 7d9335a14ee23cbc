/*
 * Models a capsule as a segment with a radius around it. Scaled turns the fields into that form,
 * and the extents, the Bullet shape and the closest point all start from it, so they follow the
 * same scaling rules.
 */
#include "engine/physics/capsule_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/fields.hpp"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  // Written as a negated comparison so that NaN is refused as well as negative values.
  if (!(radius >= 0.f)) throw std::invalid_argument("radius");
  radius_ = radius;
  GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!(height >= 0.f)) throw std::invalid_argument("height");
  height_ = height;
  GeometryChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) throw std::out_of_range("axis");
  direction_ = axis;
  GeometryChanged();
}

void CapsuleCollider::Scaled(const Vec3& scale, float& radius, float& halfSegment) const {
  Vec3 s = glm::abs(scale);
  float along = s[direction_];
  // The larger cross scale wins, because a capsule's section must stay round under uneven scaling.
  float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
  radius = radius_ * across;
  // Radius 0.5 and height 2 at scale 1 give 1 - 0.5 = 0.5; height 0.8 gives -0.1, clamped to 0, a
  // sphere.
  halfSegment = std::max(0.f, height_ * along * 0.5f - radius);
}

Vec3 CapsuleCollider::LocalExtents(const Vec3& scale) const {
  float r = 0.f, h = 0.f;
  Scaled(scale, r, h);
  Vec3 e(r);
  e[direction_] += h;
  return e;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale) const {
  float r = 0.f, h = 0.f;
  Scaled(scale, r, h);
  r = std::max(r, 1e-4f);
  switch (direction_) {
    // Bullet takes the distance between the cap centres, not the full height, hence twice the half
    // segment.
    case 0: return std::make_unique<btCapsuleShapeX>(r, 2.f * h);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, 2.f * h);
    default: return std::make_unique<btCapsuleShape>(r, 2.f * h);
  }
}

Vec3 CapsuleCollider::ClosestPointInShape(const Vec3& p, const Vec3& scale) const {
  float r = 0.f, h = 0.f;
  Scaled(scale, r, h);
  Vec3 axis(0.f);
  axis[direction_] = 1.f;
  Vec3 onSegment = axis * std::clamp(glm::dot(p, axis), -h, h);
  Vec3 d = p - onSegment;
  float len = glm::length(d);
  // A point on the segment has length 0 and returns here, so the division never sees zero.
  return len <= r ? p : onSegment + d * (r / len);
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  float r = radius_, h = height_;
  int d = direction_;
  v.Field("radius", r);
  v.Field("height", h);
  v.Field("direction", d);
  if (v.IsLoading()) {
    SetRadius(r);
    SetHeight(h);
    SetDirection(d);
  }
}

}  // namespace engine
