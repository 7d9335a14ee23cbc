#pragma once
// A capsule around `center`: `height` is the full length, caps included, along the axis `direction`
// (0 = X, 1 = Y, 2 = Z); a height below twice the radius is a sphere.

#include "engine/physics/collider.hpp"

namespace engine {

class CapsuleCollider final : public Collider {
  ENGINE_OBJECT(CapsuleCollider, Collider)

 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  // Throws std::out_of_range outside 0..2.
  void SetDirection(int axis);

  void VisitFields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

 protected:
  Vec3 ClosestPointInShape(const Vec3& p, const Vec3& scale) const override;
  Vec3 LocalExtents(const Vec3& scale) const override;

 private:
  // Scaled radius and half length of the inner segment.
  void Scaled(const Vec3& scale, float& radius, float& halfSegment) const;
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace engine
