#pragma once
// A triangle mesh for static geometry: vertices in local space, three indices per triangle. It never
// moves with a simulated body (a mesh under a non-kinematic Rigidbody stays static, with a warning);
// it follows its transform like any static collider.

#include <vector>

#include "engine/physics/collider.hpp"

namespace engine {

class MeshCollider final : public Collider {
  ENGINE_OBJECT(MeshCollider, Collider)

 public:
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  // Throws std::invalid_argument("indices") when the count is not a multiple of three or an index is
  // outside the vertices.
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);

  void VisitFields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

 protected:
  Vec3 ClosestPointInShape(const Vec3& p, const Vec3& scale) const override;
  Vec3 LocalExtents(const Vec3& scale) const override;

 private:
  bool Valid() const;
  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
