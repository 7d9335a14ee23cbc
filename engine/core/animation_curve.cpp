/*
 * Keeps keyframes sorted by time on construction and on insertion, because Evaluate finds the
 * segment around a time by binary search.
 */
#include "engine/core/animation_curve.hpp"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0.f, value, 0.f, 0.f}}); }

void AnimationCurve::AddKey(const Keyframe& key) {
  // The new key goes after existing keys of equal time, matching the constructor's stable sort.
  auto pos = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                              [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(pos, key);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // Past the clamps, a finite time lies strictly between the first and last keys, so `hi` and `hi
  // - 1` both exist.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *hi;
  const Keyframe& a = *(hi - 1);
  float dt = b.time - a.time;
  if (dt <= 0.f) return b.value;
  float t = (time - a.time) / dt;
  float t2 = t * t, t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  // Tangents are slopes per unit of time, hence the factor `dt`. Linear(0, 0, 2, 10) at time 1
  // gives 1.25 + 5 - 1.25 = 5.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
