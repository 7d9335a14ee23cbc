#pragma once
// A sphere of `radius` around `center`; scaled by the largest axis of the lossy scale.

#include "engine/physics/collider.hpp"

namespace engine {

class SphereCollider final : public Collider {
  ENGINE_OBJECT(SphereCollider, Collider)

 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);

  void VisitFields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

 protected:
  Vec3 ClosestPointInShape(const Vec3& p, const Vec3& scale) const override;
  Vec3 LocalExtents(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
