#pragma once
// How many of a mesh's faces point the wrong way: away from its centre when it is convex around it,
// otherwise against their first vertex's normal. Degenerate faces (at a pole) are not counted.

#include "engine/render/mesh.hpp"

namespace engine::testing {

inline int FacesWoundInward(const Mesh& m, bool convex) {
  const Vec3 centre = m.bounds().center;
  int wrong = 0;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, n) < 1e-12f) continue;
    const Vec3 ref = convex ? (a + b + c) / 3.f - centre : m.normals[m.indices[i]];
    if (glm::dot(n, ref) <= 0.f) ++wrong;
  }
  return wrong;
}

}  // namespace engine::testing
