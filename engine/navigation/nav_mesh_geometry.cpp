/*
 * Gathers the static colliders below a root into flat arrays of world-space triangles, and hashes
 * those arrays. Collect filters the colliders and passes each accepted one through AddTriangle or
 * AddBox, which append to the shared vertex and index vectors. Triangles never share vertices, so
 * each one adds nine floats and three indices. Hash reads both vectors in stored order, so the
 * same triangles added in another order can hash differently.
 */
#include "engine/navigation/nav_mesh_geometry.hpp"

#include <cstring>

#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

void NavMeshGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  // Taken before the pushes, so it is the index of the first new vertex: with 6 vertices stored,
  // the triangle gets 6, 7 and 8.
  int base = vertexCount();
  for (const Vec3& v : {a, b, c}) {
    vertices.push_back(v.x);
    vertices.push_back(v.y);
    vertices.push_back(v.z);
  }
  triangles.push_back(base);
  triangles.push_back(base + 1);
  triangles.push_back(base + 2);
}

void NavMeshGeometry::AddBox(const Vec3& center, const Vec3& half, const Quat& rotation) {
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z.
    // The face table relies on this numbering.
    Vec3 s((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
    corner[i] = center + rotation * (s * half);
  }
  // Faces as corner quads; each triangle is flipped if needed so its normal points away from the centre.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : kFaces) {
    for (int t = 0; t < 2; ++t) {
      // Splits the quad as a fan: entries 0, 1, 2 and then 0, 2, 3. Each table row must therefore
      // go round the face's edge, not across it.
      Vec3 a = corner[f[0]], b = corner[f[1 + t]], c = corner[f[2 + t]];
      Vec3 n = glm::cross(b - a, c - a);
      if (glm::dot(n, (a + b + c) / 3.f - center) < 0.f) std::swap(b, c);
      AddTriangle(a, b, c);
    }
  }
}

NavMeshGeometry NavMeshGeometry::Collect(SceneObject& root) {
  NavMeshGeometry g;
  // By flags rather than by the lifecycle, so that a level still being built (not yet in a scene) counts.
  auto carried = [](const Collider& c) {
    // The walk starts at the collider's own object and does not stop at the collected root, so an
    // enabled body above the root excludes the collider too.
    for (const SceneObject* o = &c.gameObject(); o; o = o->parent())
      if (const Rigidbody* b = o->GetComponent<Rigidbody>(); b && b->enabled()) return true;
    return false;
  };
  for (Collider* c : root.GetComponentsDerivedInChildren<Collider>()) {
    if (!c->enabled() || !c->gameObject().activeInHierarchy() || c->isTrigger() || carried(*c)) continue;
    const Transform& t = c->transform();
    if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
      const auto& v = mesh->vertices();
      const auto& idx = mesh->indices();
      // Authored meshes may use either winding: take the one that makes the mesh face up overall.
      float up = 0.f;
      // Each cross product's y is twice the triangle's signed area seen from above: (0,0,0),
      // (0,0,1), (1,0,0) adds +1. Large faces thus outweigh small ones, and the loop bound drops
      // an incomplete last triple.
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vec3 a = t.TransformPoint(v[static_cast<std::size_t>(idx[i])]);
        Vec3 b = t.TransformPoint(v[static_cast<std::size_t>(idx[i + 1])]);
        Vec3 cc = t.TransformPoint(v[static_cast<std::size_t>(idx[i + 2])]);
        up += glm::cross(b - a, cc - a).y;
      }
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vec3 a = t.TransformPoint(v[static_cast<std::size_t>(idx[i])]);
        Vec3 b = t.TransformPoint(v[static_cast<std::size_t>(idx[i + 1])]);
        Vec3 cc = t.TransformPoint(v[static_cast<std::size_t>(idx[i + 2])]);
        // The whole mesh is flipped or none of it, so triangles keep their winding relative to
        // each other. A sum of exactly zero keeps the authored order.
        if (up < 0.f) std::swap(b, cc);
        g.AddTriangle(a, b, cc);
      }
      continue;
    }
    Vec3 scale = glm::abs(t.lossyScale());
    // The offset uses the signed scale, so mirroring moves the centre to the other side, while
    // sizes use the absolute scale.
    Vec3 center = t.position() + t.rotation() * (c->center() * t.lossyScale());
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      g.AddBox(center, glm::abs(box->size() * scale) * 0.5f, t.rotation());
    } else {
      // These bounds are already world-aligned, so applying the transform's rotation again would
      // turn the box twice.
      Bounds b = c->bounds();
      g.AddBox(b.center, b.extents, math::Identity());
    }
  }
  return g;
}

std::uint64_t NavMeshGeometry::Hash() const {
  // FNV-1a over the raw bytes.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(vertices.data(), vertices.size() * sizeof(float));
  mix(triangles.data(), triangles.size() * sizeof(int));
  return h;
}

}  // namespace engine
