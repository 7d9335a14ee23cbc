/*
 * Computes eased progress by one closed formula per curve. The ends are answered before the
 * switch, because the elastic formulas only come near 0 and 1 there: OutElastic would give about
 * 1.0005 at t = 1.
 */
#include "engine/tween/ease.hpp"

#include <cmath>

#include "engine/core/math.hpp"

namespace engine {
namespace {
// Makes InBack dip about 0.1 below 0 and OutBack rise about 0.1 above 1.
constexpr float kBack = 1.70158f;
// Larger because InOutBack halves each part; the overshoot stays about 0.1.
constexpr float kBackInOut = kBack * 1.525f;
// A factor on the sine's argument: one full swing per 0.3 of t.
constexpr float kElasticPeriod = 2.f * math::kPi / 3.f;
constexpr float kElasticInOutPeriod = 2.f * math::kPi / 4.5f;
}  // namespace

float EaseValue(Ease ease, float t) {
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    // Both halves give 0.5 at t = 0.5, so the curve has no jump.
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1.f - t;
      return 1.f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.f * t * t * t;
      float u = 1.f - t;
      return 1.f - 4.f * u * u * u;
    }
    case Ease::InSine: return 1.f - std::cos(t * math::kPi / 2.f);
    case Ease::OutSine: return std::sin(t * math::kPi / 2.f);
    case Ease::InOutSine: return -(std::cos(math::kPi * t) - 1.f) / 2.f;
    case Ease::InBack: return (kBack + 1.f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1.f;
      return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        float a = 2.f * t;
        return a * a * ((kBackInOut + 1.f) * a - kBackInOut) / 2.f;
      }
      float a = 2.f * t - 2.f;
      return (a * a * ((kBackInOut + 1.f) * a + kBackInOut) + 2.f) / 2.f;
    }
    case Ease::InElastic:
      return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * kElasticPeriod);
    case Ease::OutElastic: return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * kElasticPeriod) + 1.f;
    case Ease::InOutElastic:
      if (t < 0.5f) return -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * kElasticInOutPeriod)) / 2.f;
      return std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * kElasticInOutPeriod) / 2.f + 1.f;
  }
  // A value outside the enum is eased linearly.
  return t;
}

}  // namespace engine
