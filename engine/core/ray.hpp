#pragma once
// A half-line: origin and a unit direction (cameras build them through screen points; casts take them).

#include "engine/core/math.hpp"

namespace engine {

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};

  Ray() = default;
  Ray(const Vec3& o, const Vec3& d) : origin(o), direction(math::SafeNormalize(d)) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
