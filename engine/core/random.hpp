#pragma once
// The one shared random generator. Unseeded (from the system) by default; Seed() makes runs repeatable.

#include <cstdint>
#include <random>

#include "engine/core/math.hpp"

namespace engine {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  // Uniform in [min, max].
  static float Range(float min, float max);
  // Uniform in [min, max) for integers; min when max <= min.
  static int Range(int min, int max);
  static float Value() { return Range(0.f, 1.f); }
  static Vec3 InsideUnitSphere();
  static Vec3 OnUnitSphere();
  static Vec2 InsideUnitCircle();
  static std::mt19937_64& Generator();
};

}  // namespace engine
