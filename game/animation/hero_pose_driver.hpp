#pragma once
// The hero's procedural pose: a clinging crouch with limbs spread and slow breathing; a lean by the float
// "DotZ" (-1..1); a perch jump on the triggers "TopJump" (reaching up) and "BottomJump" (tucking in);
// on layer 1, the shooting layer, the rope arm points ahead by the layer's weight, with a recoil on "Shot".
// A "BottomJump" ends hanging: the body below the rig's root, the hands up at it (the root is where the
// hero holds on under a perch); a "TopJump" ends crouching on top again. The change happens over the
// jump, so the hero turns over in the air.

#include "engine/animation/pose_driver.hpp"

namespace game {

class HeroPoseDriver final : public engine::PoseDriver {
 public:
  void Apply(engine::Animator& animator, engine::RigBones& bones, float dt) override;

  static constexpr float kJumpSeconds = 0.6f;
  static constexpr float kRecoilSeconds = 0.15f;

  // 0..1 through the current jump, or 0 when none.
  float jumpProgress() const { return jump_ > 0.f ? 1.f - jump_ / kJumpSeconds : 0.f; }
  bool jumpingUp() const { return top_; }
  // 0 crouching on top of a perch, 1 hanging under one.
  float hanging() const { return hang_; }

  // How far below the root the hips hang, metres.
  static constexpr float kHangDrop = 1.15f;

 private:
  float time_ = 0.f;
  float jump_ = 0.f;  // seconds left
  bool top_ = false;
  float recoil_ = 0.f;
  float hang_ = 0.f;
};

}  // namespace game
