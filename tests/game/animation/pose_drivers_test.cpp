#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.hpp"
#include "engine/animation/humanoid_bones.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"
#include "game/animation/hero_pose_driver.hpp"
#include "tests/engine/animation/humanoid_rig.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

using engine::Animator;
using engine::HumanBone;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;
using engine::testing::AngleFromRest;
using engine::testing::Bone;
using engine::testing::MakeRig;
using game::HeroPoseDriver;
namespace math = engine::math;

// The game's rig kinds, "Hero" and "Enemy", on the test character.
class PoseDriversTest : public engine::testing::EngineTest {};

TEST_F(PoseDriversTest, EnemyDriverWalksBySpeedAimsAndRecoils) {
  SceneObject& rig = MakeRig(engine(), "Enemy");
  auto& a = *rig.GetComponent<Animator>();
  Frames(10);
  // Standing: legs at rest.
  EXPECT_LT(AngleFromRest(rig, HumanBone::LeftUpperLeg), 0.5f);
  // Walking: the legs swing, opposite each other.
  a.SetFloat("Speed", 1.5f);
  float widest = 0.f;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    widest = std::max(widest, AngleFromRest(rig, HumanBone::LeftUpperLeg));
    Vec3 l = Bone(rig, HumanBone::LeftUpperLeg).localRotation() * Vec3(0, -1, 0);
    Vec3 r = Bone(rig, HumanBone::RightUpperLeg).localRotation() * Vec3(0, -1, 0);
    if (std::abs(l.z) > 0.1f) {
      EXPECT_LT(l.z * r.z, 0.f) << "legs in step at frame " << i;
    }
  }
  EXPECT_GT(widest, 20.f);
  // Aiming: the gun arm comes up over about 0.2 s.
  a.SetFloat("Speed", 0.f);
  a.SetBool("Aim", true);
  a.SetFloat("Unknown", 3.f);  // kept, ignored
  engine().RunFor(0.5);
  EXPECT_NEAR(AngleFromRest(rig, HumanBone::RightUpperArm), 85.f, 1.f);
  EXPECT_FLOAT_EQ(a.GetFloat("Unknown"), 3.f);
  // A shot kicks the arm for a moment and consumes the trigger.
  a.SetTrigger("Shot");
  Frames(1);
  EXPECT_FALSE(a.IsTriggerSet("Shot"));
  EXPECT_GT(AngleFromRest(rig, HumanBone::RightUpperArm), 90.f);
  engine().RunFor(0.3);
  EXPECT_NEAR(AngleFromRest(rig, HumanBone::RightUpperArm), 85.f, 1.f);
}

TEST_F(PoseDriversTest, HeroDriverJumpsAndShootsOnLayerOne) {
  SceneObject& rig = MakeRig(engine(), "Hero");
  auto& a = *rig.GetComponent<Animator>();
  Frames(2);
  float clinging = AngleFromRest(rig, HumanBone::LeftUpperArm);
  EXPECT_GT(clinging, 30.f);  // arms out while clinging
  a.SetTrigger("TopJump");
  engine().RunFor(0.3);  // mid-jump: arms reach up
  EXPECT_FALSE(a.IsTriggerSet("TopJump"));
  EXPECT_GT(AngleFromRest(rig, HumanBone::LeftUpperArm), clinging + 60.f);
  engine().RunFor(0.5);
  EXPECT_NEAR(AngleFromRest(rig, HumanBone::LeftUpperArm), clinging, 1.f);
  float arm = AngleFromRest(rig, HumanBone::RightUpperArm);
  a.SetLayerWeight(1, 1.f);
  Frames(1);
  EXPECT_GT(std::abs(AngleFromRest(rig, HumanBone::RightUpperArm) - arm), 20.f);
  // Leaning by DotZ rolls the spine one way, then the other.
  a.SetFloat("DotZ", 1.f);
  Frames(1);
  Vec3 right = Bone(rig, HumanBone::Spine).localRotation() * math::kRight;
  a.SetFloat("DotZ", -1.f);
  Frames(1);
  Vec3 left = Bone(rig, HumanBone::Spine).localRotation() * math::kRight;
  EXPECT_LT(right.y * left.y, 0.f);
}

// A jump to a perch from below ends hanging from the rig's root: hips dropped, hands up above them; a
// jump onto a perch ends crouching again.
TEST_F(PoseDriversTest, HeroDriverHangsAfterABottomJumpAndCrouchesAfterATopJump) {
  SceneObject& rig = MakeRig(engine(), "Hero");
  auto& a = *rig.GetComponent<Animator>();
  Frames(2);
  const float crouchedHips = Bone(rig, HumanBone::Hips).position().y;
  a.SetTrigger("BottomJump");
  engine().RunFor(HeroPoseDriver::kJumpSeconds + 0.1);
  Transform& hips = Bone(rig, HumanBone::Hips);
  EXPECT_NEAR(hips.position().y, crouchedHips + 0.15f - HeroPoseDriver::kHangDrop, 0.05f);
  for (HumanBone arm : {HumanBone::LeftLowerArm, HumanBone::RightLowerArm}) {
    const Transform& elbow = Bone(rig, arm);
    EXPECT_GT(elbow.position().y, Bone(rig, HumanBone::Chest).position().y + 0.2f) << "arms up, holding on";
  }
  EXPECT_LT(Bone(rig, HumanBone::LeftLowerArm).position().x, Bone(rig, HumanBone::RightLowerArm).position().x)
      << "each arm on its own side";
  a.SetTrigger("TopJump");
  engine().RunFor(HeroPoseDriver::kJumpSeconds + 0.1);
  EXPECT_NEAR(Bone(rig, HumanBone::Hips).position().y, crouchedHips, 0.03f);
}

TEST_F(PoseDriversTest, AimingPointsTheHangingGunArmForward) {
  SceneObject& rig = MakeRig(engine(), "Enemy");
  Frames(1);
  Transform& arm = Bone(rig, HumanBone::RightUpperArm);
  Transform& hand = Bone(rig, HumanBone::RightLowerArm);
  EXPECT_NEAR(hand.position().y, arm.position().y - 0.3f, 1e-4f);  // hanging
  rig.GetComponent<Animator>()->SetBool("Aim", true);
  engine().RunFor(0.5);
  Vec3 along = math::SafeNormalize(hand.position() - arm.position());
  EXPECT_GT(along.z, 0.95f);  // straight ahead, toward +Z
}

}  // namespace
}  // namespace gametest
