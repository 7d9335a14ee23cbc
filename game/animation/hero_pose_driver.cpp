#include "game/animation/hero_pose_driver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.hpp"

namespace game {

using engine::Animator;
using engine::RigBones;
using B = engine::HumanBone;
namespace math = engine::math;

void HeroPoseDriver::Apply(Animator& animator, RigBones& bones, float dt) {
  time_ += dt;
  float breathe = std::sin(time_ * 1.7f);

  // Over a jump the hang eases toward its end state (hanging after "BottomJump", not after "TopJump").
  if (jump_ > 0.f) {
    const float target = top_ ? 0.f : 1.f;
    hang_ += (target - hang_) * std::min(1.f, dt / std::max(jump_, dt));
  }
  const float stand = 1.f - hang_;

  // Clinging: legs spread and bent, arms forward and out, like a spider on a ledge.
  bones.Turn(B::LeftUpperLeg, {-50.f, 0.f, -35.f}, stand);
  bones.Turn(B::RightUpperLeg, {-50.f, 0.f, 35.f}, stand);
  bones.Turn(B::LeftLowerLeg, {70.f + 3.f * breathe, 0.f, 0.f}, stand);
  bones.Turn(B::RightLowerLeg, {70.f + 3.f * breathe, 0.f, 0.f}, stand);
  bones.Turn(B::LeftUpperArm, {-35.f, 0.f, 40.f}, stand);
  bones.Turn(B::RightUpperArm, {-35.f, 0.f, -40.f}, stand);
  bones.Turn(B::Spine, {15.f + 2.f * breathe, 0.f, 0.f}, stand);
  // Hanging: arms straight up to the root, legs apart and a little bent, swaying slowly.
  bones.Turn(B::LeftUpperArm, {0.f, 0.f, -168.f}, hang_);
  bones.Turn(B::RightUpperArm, {0.f, 0.f, 168.f}, hang_);
  bones.Turn(B::LeftUpperLeg, {-20.f, 0.f, -20.f}, hang_);
  bones.Turn(B::RightUpperLeg, {-20.f, 0.f, 20.f}, hang_);
  bones.Turn(B::LeftLowerLeg, {35.f + 4.f * breathe, 0.f, 0.f}, hang_);
  bones.Turn(B::RightLowerLeg, {35.f + 4.f * breathe, 0.f, 0.f}, hang_);
  bones.Turn(B::Hips, {3.f * breathe, 0.f, 0.f}, hang_);
  bones.Offset(B::Hips, {0.f, (-0.15f + 0.01f * breathe) * stand - kHangDrop * hang_, 0.f});

  // Lean into the camera's swing.
  float dotZ = std::clamp(animator.GetFloat("DotZ"), -1.f, 1.f);
  bones.Turn(B::Spine, {0.f, 0.f, -20.f * dotZ});
  bones.Turn(B::Head, {0.f, 0.f, 10.f * dotZ});

  if (animator.ConsumeTrigger("TopJump")) {
    jump_ = kJumpSeconds;
    top_ = true;
  }
  if (animator.ConsumeTrigger("BottomJump")) {
    jump_ = kJumpSeconds;
    top_ = false;
  }
  if (jump_ > 0.f) {
    // Crouch, spring, reach: one arc over the jump.
    float w = std::sin(math::kPi * jumpProgress());
    if (top_) {
      bones.Turn(B::LeftUpperArm, {-130.f, 0.f, 0.f}, w);
      bones.Turn(B::RightUpperArm, {-130.f, 0.f, 0.f}, w);
      bones.Turn(B::LeftLowerLeg, {-60.f, 0.f, 0.f}, w);
      bones.Turn(B::RightLowerLeg, {-60.f, 0.f, 0.f}, w);
    } else {
      bones.Turn(B::LeftUpperLeg, {-40.f, 0.f, 0.f}, w);
      bones.Turn(B::RightUpperLeg, {-40.f, 0.f, 0.f}, w);
      bones.Turn(B::Spine, {25.f, 0.f, 0.f}, w);
    }
    jump_ = std::max(0.f, jump_ - dt);
  }

  // Shooting layer: the rope arm straight at the aim, recoiling on each shot.
  float shooting = animator.GetLayerWeight(1);
  if (animator.ConsumeTrigger("Shot")) recoil_ = kRecoilSeconds;
  float kick = recoil_ > 0.f ? recoil_ / kRecoilSeconds : 0.f;
  recoil_ = std::max(0.f, recoil_ - dt);
  bones.Turn(B::RightUpperArm, {-55.f - 15.f * kick, 0.f, 40.f}, shooting);
  bones.Turn(B::RightLowerArm, {-10.f * kick, 0.f, 0.f}, shooting);
}

}  // namespace game
