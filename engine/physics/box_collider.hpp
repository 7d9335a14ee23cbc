/*
 * Declares the box shape, which supplies the geometry that Collider's placement code calls for.
 */
#pragma once
// A box of `size` around `center`.

#include "engine/physics/collider.hpp"

namespace engine {

class BoxCollider final : public Collider {
  ENGINE_OBJECT(BoxCollider, Collider)

 public:
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);

  void VisitFields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

 protected:
  Vec3 ClosestPointInShape(const Vec3& p, const Vec3& scale) const override;
  Vec3 LocalExtents(const Vec3& scale) const override;

 private:
  // Full edge lengths before scaling, not half sizes; change them through SetSize so that the
  // shape is rebuilt.
  Vec3 size_{1.f};
};

}  // namespace engine
