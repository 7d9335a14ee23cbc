#pragma once
// How a finger aims: the orbit angles that put a world point under the middle of the screen, and the
// pointer movement that turns the camera there. The autoplay bot and the whole-game tests aim through
// it with real pointer events, as a player would.

#include "engine/core/math.hpp"

namespace game {

class MCamera;

class AimPlanner {
 public:
  // The (pitch, yaw) that aims the camera's centre ray at `target`, for the camera's current orbit point
  // (walls that pull the camera in are not taken into account). Pitch within the config's limits.
  static engine::Vec2 AnglesToward(const MCamera& camera, const engine::Vec3& target);
  // The same for the camera orbiting `focus` (the hero standing elsewhere, for plans made ahead).
  static engine::Vec2 AnglesToward(const MCamera& camera, const engine::Vec3& focus, const engine::Vec3& target);
  // The pointer movement, in screen pixels, that turns the orbit by `turn` (pitch, yaw degrees); the
  // same over frames of any `frameTime` (unscaled seconds; 0 or less: no movement).
  static engine::Vec2 DragFor(const MCamera& camera, engine::Vec2 turn, float frameTime);
  // The (pitch, yaw) that points the camera, where it stands now, at `target`: what a closing
  // correction aims for (walls that pull the camera in are where they are).
  static engine::Vec2 AnglesFromCamera(MCamera& camera, const engine::Vec3& target);
  // A share of `left` (pitch, yaw degrees) to turn this frame, never less on an axis than the smallest
  // turn a drag makes (drags under the camera's dead zone turn nothing).
  static engine::Vec2 CorrectionStep(const MCamera& camera, engine::Vec2 left, float share, float frameTime);
  // The shortest turn from the camera's orbit angles to `angles` (yaw the short way round).
  static engine::Vec2 TurnTo(const MCamera& camera, engine::Vec2 angles);
};

}  // namespace game
