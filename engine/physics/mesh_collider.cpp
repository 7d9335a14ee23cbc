/*
 * Keeps a triangle list and turns it into a Bullet static shape, extents and nearest surface
 * points. Direct calls and loading both store the arrays through SetMesh, whose checks let the
 * other methods index vertices without testing bounds. Scale is applied to the vertices on each
 * use, never stored.
 */
#include "engine/physics/mesh_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <limits>
#include <stdexcept>

#include "engine/core/fields.hpp"
#include "engine/physics/physics_internal.hpp"

namespace engine {

namespace {

// Bullet's mesh shape borrows its triangles: the holder base is built first and freed last.
struct TriangleHolder {
  std::unique_ptr<btTriangleMesh> mesh = std::make_unique<btTriangleMesh>();
};

struct OwnedMeshShape final : private TriangleHolder, public btBvhTriangleMeshShape {
  // Bullet builds its bounding tree in this constructor, so the mesh must already hold its
  // triangles. The true asks for quantized bounds, which take less memory.
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : TriangleHolder{std::move(m)}, btBvhTriangleMeshShape(TriangleHolder::mesh.get(), true) {}
};

std::unique_ptr<btTriangleMesh> BuildMesh(const std::vector<Vec3>& v, const std::vector<int>& idx, const Vec3& scale) {
  auto mesh = std::make_unique<btTriangleMesh>();
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    auto at = [&](std::size_t k) { return detail::ToBt(v[static_cast<std::size_t>(idx[i + k])] * scale); };
    mesh->addTriangle(at(0), at(1), at(2));
  }
  return mesh;
}

// Ericson, Real-Time Collision Detection 5.1.5.
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.f && d2 <= 0.f) return a;
  Vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.f && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // Nearest to edge ab. With a (0,0,0), b (4,0,0), c (0,4,0) and p (1,-1,0), d1 is 4, d3 is -12
  // and vc is -64, so the fraction is 4 / 16 and the result (1,0,0).
  if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.f && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // The projection falls inside the face: vb and vc over the sum weigh b and c, and a takes the
  // rest.
  float denom = 1.f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

// Both checks run before either member is assigned, so a throw leaves the previous mesh in place.
void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  if (indices.size() % 3 != 0) throw std::invalid_argument("indices");
  for (int i : indices)
    if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) throw std::invalid_argument("indices");
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  GeometryChanged();
}

bool MeshCollider::Valid() const { return !indices_.empty(); }

// Null for an empty mesh makes the world detach the collider instead of adding an object.
std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vec3& scale) const {
  if (!Valid()) return nullptr;
  return std::make_unique<OwnedMeshShape>(BuildMesh(vertices_, indices_, scale));
}

// Reach from the local origin on each axis, not half the size: x from 2 to 5 gives 5. The abs
// covers mirrored scales.
Vec3 MeshCollider::LocalExtents(const Vec3& scale) const {
  if (vertices_.empty()) return Vec3(0.f);
  Vec3 e(0.f);
  for (const Vec3& v : vertices_) e = glm::max(e, glm::abs(v * scale));
  return e;
}

Vec3 MeshCollider::ClosestPointInShape(const Vec3& p, const Vec3& scale) const {
  // A mesh has no inside: the nearest point of its surface, by a walk over the triangles.
  Vec3 best = p;
  // Any finite distance beats this, so p itself comes back only without triangles or when it lies
  // on one.
  float bestDist = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
    auto at = [&](std::size_t k) { return vertices_[static_cast<std::size_t>(indices_[i + k])] * scale; };
    Vec3 q = ClosestOnTriangle(p, at(0), at(1), at(2));
    float d = glm::dot(q - p, q - p);
    if (d < bestDist) {
      bestDist = d;
      best = q;
    }
  }
  return best;
}

void MeshCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  // Visit copies, so that loaded arrays reach the members only after SetMesh has checked them.
  std::vector<Vec3> verts = vertices_;
  std::vector<int> idx = indices_;
  v.Field("vertices", verts);
  v.Field("indices", idx);
  if (v.IsLoading()) SetMesh(std::move(verts), std::move(idx));
}

}  // namespace engine
