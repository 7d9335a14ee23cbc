/*
 * Poses the enemy from the animator's Speed, Aim and Shot values, plus a step phase, clock, aim
 * blend and recoil timer kept between calls. The legs come first because the arm swing reuses
 * their amplitude; the aim blend then fades that swing out while weighting the gun pose in.
 */
#include "game/animation/enemy_pose_driver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.hpp"

namespace game {

using engine::Animator;
using engine::RigBones;
using B = engine::HumanBone;
namespace math = engine::math;

void EnemyPoseDriver::Apply(Animator& animator, RigBones& bones, float dt) {
  time_ += dt;
  float speed = std::max(0.f, animator.GetFloat("Speed"));
  float walk = std::clamp(speed / 1.5f, 0.f, 1.f);
  // Running adds to a full walk: speed 3 gives walk 1 and run 0.5, so leg is 28 + 8.5 = 36.5
  // degrees. At speed 0 leg is 0, which hides the frozen phase.
  float run = std::clamp((speed - 2.f) / 2.f, 0.f, 1.f);
  // Steps quicken with speed: about 1.6 strides a second walking, 2.7 running.
  phase_ = std::fmod(phase_ + 2.f * math::kPi * (0.9f + 0.45f * speed) * dt * (speed > 0.05f ? 1.f : 0.f),
                     2.f * math::kPi);
  float s = std::sin(phase_), c = std::cos(phase_);
  float leg = 28.f * walk + 17.f * run;

  bones.Turn(B::LeftUpperLeg, {s * leg, 0.f, 0.f});
  bones.Turn(B::RightUpperLeg, {-s * leg, 0.f, 0.f});
  // Each knee bends only during the half cycle in which its own thigh angle is rising; cosine is
  // the sine's slope, hence the opposite signs.
  bones.Turn(B::LeftLowerLeg, {-std::max(0.f, c) * leg * 1.3f, 0.f, 0.f});
  bones.Turn(B::RightLowerLeg, {-std::max(0.f, -c) * leg * 1.3f, 0.f, 0.f});
  bones.Offset(B::Hips, {0.f, -std::abs(s) * 0.04f * walk, 0.f});
  bones.Turn(B::Spine, {6.f * run + 1.5f * std::sin(time_ * 2.f), 0.f, 0.f});

  // At 5 per second a full ease takes 0.2 seconds.
  aimBlend_ = math::MoveTowards(aimBlend_, animator.GetBool("Aim") ? 1.f : 0.f, kAimEaseSpeed * dt);
  float swing = leg * 0.7f * (1.f - aimBlend_);
  bones.Turn(B::LeftUpperArm, {-s * swing, 0.f, 0.f});
  bones.Turn(B::RightUpperArm, {s * swing, 0.f, 0.f});

  if (animator.ConsumeTrigger("Shot")) recoil_ = kRecoilSeconds;
  // Read before the timer is reduced, so a shot's first frame gets the full kick: with dt 0.05 it
  // runs 1, 2/3, 1/3.
  float kick = recoil_ > 0.f ? recoil_ / kRecoilSeconds : 0.f;
  recoil_ = std::max(0.f, recoil_ - dt);
  // Aiming: gun arm straight ahead, the other hand toward it, chest squared to the target.
  bones.Turn(B::RightUpperArm, {-85.f - 12.f * kick, 0.f, 0.f}, aimBlend_);
  bones.Turn(B::RightLowerArm, {-10.f * kick, 0.f, 0.f}, aimBlend_);
  bones.Turn(B::LeftUpperArm, {-70.f, 35.f, 0.f}, aimBlend_);
  bones.Turn(B::LeftLowerArm, {-30.f, 0.f, 0.f}, aimBlend_);
  // Not weighted by the aim blend, so a shot moves the chest even when the arms are not aiming.
  bones.Turn(B::Chest, {-4.f * kick, 0.f, 0.f});
}

}  // namespace game
