#pragma once
// The enemy's procedural pose: idle breathing; a walk blending into a run by "Speed" (metres per second);
// an aiming pose (gun arm raised, off hand supporting) eased in and out by the bool "Aim"; a short recoil
// of arm and chest on each "Shot" trigger.

#include "engine/animation/pose_driver.hpp"

namespace game {

class EnemyPoseDriver final : public engine::PoseDriver {
 public:
  void Apply(engine::Animator& animator, engine::RigBones& bones, float dt) override;

  static constexpr float kRecoilSeconds = 0.15f;
  static constexpr float kAimEaseSpeed = 5.f;  // aim blend per second

  float aimBlend() const { return aimBlend_; }
  float recoil() const { return recoil_; }

 private:
  float phase_ = 0.f;
  float time_ = 0.f;
  float aimBlend_ = 0.f;
  float recoil_ = 0.f;  // seconds left
};

}  // namespace game
