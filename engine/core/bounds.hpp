#pragma once
// An axis-aligned box: colliders report their world extent with it, meshes their local one.

#include "engine/core/math.hpp"

namespace engine {

struct Bounds {
  Vec3 center{0.f};
  Vec3 extents{0.f};  // half the size

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.f; }
  bool Contains(const Vec3& p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

}  // namespace engine
