#pragma once
// Blend weights as the animation code keeps them: within 0..1, and a NaN (a bad division upstream)
// counts as no weight, so that it never reaches a bone's rotation.

#include <algorithm>

namespace engine::animation {

inline float Weight01(float w) { return w > 0.f ? std::min(w, 1.f) : 0.f; }

}  // namespace engine::animation
