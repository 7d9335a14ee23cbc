#pragma once
// One shot of the rope as a finger makes it, one pointer event per frame: down on the side of the screen
// away from the turn, past the drag threshold, a sweep onto the target (AimDrag), a hold while the aim
// stays on it, the release that fires. A sweep that ends on something else is followed by a second from
// the other side (over the level, then under it, or the other way round), without lifting the finger.
// When both fail the finger lifts only where the release harms nothing (no living guard under the
// aim but the one meant), turning the view up and round until it is so.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/math.hpp"
#include "game/app_core/aim_drag.hpp"

namespace engine {
class SceneObject;
}

namespace game {

class CPlayerControl;
class MCamera;

class AimGesture {
 public:
  // Which way the first sweep goes: up over the level (perches), or down (guards on the ground).
  enum class Sweep { Above, Below };
  enum class Status { Aiming, Released, GaveUp };

  // Frames the aim must stay on the target, the finger still, before the release.
  static constexpr int HOLD_FRAMES = 6;
  // Frames of looking for a harmless release before lifting anyway.
  static constexpr int ABORT_FRAMES = 90;

  // `target` says where to aim, asked again at each sweep (a walking guard is aimed where he will be);
  // `onTarget` tells whether an object under the aim is the target; `harmless` whether lifting over it
  // would do no harm (the object may be null: nothing under the aim).
  AimGesture(std::function<engine::Vec3()> target, Sweep first, std::function<bool(const engine::SceneObject*)> onTarget,
             std::function<bool(const engine::SceneObject*)> harmless);

  // Pushes this frame's pointer event; call once a frame before the pointer events are read.
  Status Step(MCamera& camera, const CPlayerControl& control, float frameTime);
  // Lifts the finger at once (the round ended under it).
  void Cancel();
  // What the aim was on at the release, by name.
  const std::string& releasedOn() const { return releasedOn_; }

 private:
  enum class Phase { Down, Threshold, Sweeping, Holding, Aborting, Done };
  void Release(const CPlayerControl& control);

  std::function<engine::Vec3()> target_;
  Sweep first_;
  std::function<bool(const engine::SceneObject*)> onTarget_;
  std::function<bool(const engine::SceneObject*)> harmless_;
  Phase phase_ = Phase::Down;
  int sweep_ = 0;
  int frames_ = 0;
  int offFrames_ = 0;
  std::optional<AimDrag> drag_;
  engine::Vec2 pointer_{0.f};
  bool down_ = false;
  std::string releasedOn_;
};

}  // namespace game
