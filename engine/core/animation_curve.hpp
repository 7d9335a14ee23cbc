#pragma once
// A curve of keyframes with tangents, evaluated as a cubic Hermite spline between keys and clamped to the
// first and last value outside them.

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;
  float outTangent = 0.f;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);

  // Zero for an empty curve.
  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  // Keeps the keys sorted by time.
  void AddKey(const Keyframe& key);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
