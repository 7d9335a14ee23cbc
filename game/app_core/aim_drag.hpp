#pragma once
// One aiming drag, frame by frame, as a player makes it: the finger sweeps the view up (or down) to a
// pitch clear of other targets at the yaw it has, round to the target's yaw, then closes on the target
// the way an eye corrects a finger (a share of what is left each frame, never under the camera's dead
// zone). When the aim assist takes a lock on the way, on something that is not near the target, a flick
// toward the target breaks it. The autoplay bot, the whole-game tests and the benchmarks aim with it.

#include <optional>

#include "engine/core/math.hpp"

namespace game {

class MCamera;

class AimDrag {
 public:
  // Frames of each sweep leg; the closing takes at most three times as many.
  static constexpr int LEG_FRAMES = 12;
  // Pixels of the flick that breaks a wrong lock (above the break threshold on any shipped screen).
  static constexpr float FLICK_PIXELS = 30.f;

  AimDrag(const MCamera& camera, const engine::Vec3& target, float sweepPitch);

  // This frame's pointer movement in pixels, or none once the aim is on the target (or the drag gave up).
  std::optional<engine::Vec2> Next(MCamera& camera, float frameTime);

 private:
  engine::Vec3 target_;
  engine::Vec2 legs_[2];
  int leg_ = 0;
  int frame_ = 0;
  engine::Vec2 step_{0.f};
};

}  // namespace game
