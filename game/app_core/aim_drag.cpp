/*
 * Turns an aim into per-frame drags. Two sweep legs are planned at construction and replayed in
 * equal steps; the closing phase then measures the remaining turn afresh on every call. The
 * counters advance per call, so call once a frame until none returns.
 */
#include "game/app_core/aim_drag.hpp"

#include <glm/geometric.hpp>

#include "game/app_core/aim_planner.hpp"
#include "game/app_managers/m_camera.hpp"

namespace game {

using engine::Vec2;

AimDrag::AimDrag(const MCamera& camera, const engine::Vec3& target, float sweepPitch) : target_(target) {
  const Vec2 goal = AimPlanner::AnglesToward(camera, target);
  legs_[0] = {sweepPitch, camera.OrbitAngles().y};
  legs_[1] = {sweepPitch, goal.y};
}

std::optional<Vec2> AimDrag::Next(MCamera& camera, float frameTime) {
  if (leg_ < 2) {
    // Measured from where the camera stands as the leg starts, so the second leg absorbs the
    // first's error.
    if (frame_ == 0)
      step_ = AimPlanner::DragFor(camera, AimPlanner::TurnTo(camera, legs_[leg_]), frameTime) / static_cast<float>(LEG_FRAMES);
    if (++frame_ >= LEG_FRAMES) {
      ++leg_;
      frame_ = 0;
    }
    return step_;
  }
  // The last leg left frame_ at 0: 36 closing calls pass, the 37th gives up.
  if (frame_++ >= 3 * LEG_FRAMES) return std::nullopt;
  const Vec2 left = AimPlanner::TurnTo(camera, AimPlanner::AnglesFromCamera(camera, target_));
  const engine::Transform* locked = camera.LookAtObject();
  // Locked near the target: the assist finishes the aim. Unlocked and on it: done.
  if (locked && glm::length(locked->position() - target_) < 1.5f) return std::nullopt;
  if (!locked && glm::length(left) < 0.3f) return std::nullopt;
  Vec2 drag = AimPlanner::DragFor(camera, AimPlanner::CorrectionStep(camera, left, 0.35f, frameTime), frameTime);
  // The tiny offset gives a zero drag a direction, which normalize needs.
  if (locked && glm::length(drag) < FLICK_PIXELS) drag = glm::normalize(drag + Vec2(1e-3f, 0.f)) * FLICK_PIXELS;
  return drag;
}

}  // namespace game
