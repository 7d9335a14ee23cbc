/*
 * Plays one aiming drag as a state machine, pushing at most one pointer event per Step(). The
 * normal path is press, threshold move, sweep, hold and release; a hold that stays off the target
 * leads to a second sweep, and then to turning the view until a release is acceptable. pointer_
 * carries the finger's position from step to step, and down_ records whether a lift is still owed.
 * The aim is read from the control's last hit, and the caller's callbacks judge it.
 */
#include "game/autoplay/aim_gesture.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "game/app_core/aim_planner.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/components/c_player_control.hpp"
#include "game/configs/camera_config.hpp"

namespace game {

using engine::Vec2;

namespace {

// Pixels of the first movement: past the drag threshold, so the drag begins with the camera unturned.
constexpr float THRESHOLD_PIXELS = 14.f;

// Null when the last hit has no transform; Step() passes that on, so onTarget_ and harmless_ must
// accept null.
const engine::SceneObject* UnderAim(const CPlayerControl& control) {
  const engine::Transform* t = control.LastHit.transform.Get();
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

AimGesture::AimGesture(std::function<engine::Vec3()> target, Sweep first, std::function<bool(const engine::SceneObject*)> onTarget,
                       std::function<bool(const engine::SceneObject*)> harmless)
    : target_(std::move(target)), first_(first), onTarget_(std::move(onTarget)), harmless_(std::move(harmless)) {}

void AimGesture::Cancel() {
  // Guarded so that a gesture cancelled before its press, or after its release, pushes no stray
  // lift.
  if (down_) engine::Input::PointerUp(pointer_);
  down_ = false;
  phase_ = Phase::Done;
}

void AimGesture::Release(const CPlayerControl& control) {
  const engine::SceneObject* on = UnderAim(control);
  releasedOn_ = on ? on->GetName() : "nothing";
  engine::Input::PointerUp(pointer_);
  down_ = false;
  phase_ = Phase::Done;
}

AimGesture::Status AimGesture::Step(MCamera& camera, const CPlayerControl& control, float frameTime) {
  const CameraConfig* config = camera.Config();
  if (!config) {
    Cancel();
    return Status::GaveUp;
  }
  switch (phase_) {
    case Phase::Down: {
      const float turn = AimPlanner::TurnTo(camera, AimPlanner::AnglesToward(camera, target_())).y;
      // Starts near the edge that leaves most of the width for the drag: on a screen 1000 pixels
      // wide, x is 120 for a turn of zero or more and 880 for a negative one.
      pointer_ = {static_cast<float>(engine::Screen::width()) * (turn >= 0.f ? 0.12f : 0.88f),
                  static_cast<float>(engine::Screen::height()) * 0.3f};
      engine::Input::PointerDown(pointer_);
      down_ = true;
      phase_ = Phase::Threshold;
      return Status::Aiming;
    }
    case Phase::Threshold:
      pointer_.y += THRESHOLD_PIXELS;
      engine::Input::PointerMove(pointer_);
      phase_ = Phase::Sweeping;
      return Status::Aiming;
    case Phase::Sweeping: {
      if (!drag_) {
        // The second sweep reverses the first: with Above, sweep 0 gives true and sweep 1 false;
        // with Below, false and then true.
        const bool above = (first_ == Sweep::Above) == (sweep_ == 0);
        drag_.emplace(camera, target_(), above ? config->minVerticalAngle : config->maxVerticalAngle);
      }
      if (std::optional<Vec2> move = drag_->Next(camera, frameTime)) {
        pointer_ += *move;
        engine::Input::PointerMove(pointer_);
        return Status::Aiming;
      }
      // Cleared so that a second sweep builds a new drag and asks for the target again.
      drag_.reset();
      phase_ = Phase::Holding;
      frames_ = 0;
      offFrames_ = 0;
      [[fallthrough]];
    }
    case Phase::Holding: {
      // Still for a few frames with the aim on the target, then let go.
      if (onTarget_(UnderAim(control))) {
        offFrames_ = 0;
        // Counts frames in a row, since a miss sets the count back to 0; the sixth releases.
        if (++frames_ >= HOLD_FRAMES) {
          Release(control);
          return Status::Released;
        }
        return Status::Aiming;
      }
      // Off the target: wait out the frames a lock takes to settle, then sweep again from the other side.
      frames_ = 0;
      // With HOLD_FRAMES at 6, the 13th miss in a row ends the wait; any hit restarts the count.
      if (++offFrames_ > 2 * HOLD_FRAMES) {
        offFrames_ = 0;
        phase_ = ++sweep_ < 2 ? Phase::Sweeping : Phase::Aborting;
      }
      return Status::Aiming;
    }
    case Phase::Aborting: {
      // frames_ was zeroed by the miss that led here, so it now counts aborting frames: the 91st
      // lifts the finger even if the spot is not harmless.
      if (harmless_(UnderAim(control)) || ++frames_ > ABORT_FRAMES) {
        Release(control);
        return Status::GaveUp;
      }
      // Up over the level and round: the sky, a perch or a dead body, sooner or later.
      const Vec2 turn(config->minVerticalAngle - camera.OrbitAngles().x, 6.f);
      pointer_ += AimPlanner::DragFor(camera, AimPlanner::CorrectionStep(camera, turn, 0.3f, frameTime), frameTime);
      engine::Input::PointerMove(pointer_);
      return Status::Aiming;
    }
    case Phase::Done:
      break;
  }
  // A step after the end reports GaveUp even if the shot was released, so the caller must act on
  // Released when it is returned.
  return Status::GaveUp;
}

}  // namespace game
