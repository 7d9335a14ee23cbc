/*
 * Draws numbers and points from one shared generator, so repeating a seeded run needs the same
 * calls in the same order.
 */
#include "engine/core/random.hpp"

#include <cmath>

namespace engine {

std::mt19937_64& Random::Generator() {
  static std::mt19937_64 gen{std::random_device{}()};
  return gen;
}

void Random::Seed(std::uint64_t seed) { Generator().seed(seed); }

float Random::Range(float min, float max) {
  if (max <= min) return min;
  // The distribution excludes its upper bound; nextafter moves that one step up so max itself can
  // occur.
  return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.f))(Generator());
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Here max is excluded: Range(0, 3) gives 0, 1 or 2.
  return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

Vec3 Random::OnUnitSphere() {
  std::normal_distribution<float> n(0.f, 1.f);
  for (;;) {
    Vec3 v(n(Generator()), n(Generator()), n(Generator()));
    float len = glm::length(v);
    if (len > 1e-6f) return v / len;
  }
}

// Volume grows with the radius cubed, so the cube root spreads points evenly.
Vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Vec2 Random::InsideUnitCircle() {
  float a = Range(0.f, 2.f * math::kPi);
  float r = std::sqrt(Value());
  return {std::cos(a) * r, std::sin(a) * r};
}

}  // namespace engine
