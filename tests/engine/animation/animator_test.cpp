#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/aim_constraint.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/enemy_pose_driver.hpp"
#include "engine/animation/hero_pose_driver.hpp"
#include "engine/animation/humanoid_bones.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

// Records IK calls and, when asked, looks at a point the way an enemy's view does.
class IkProbe final : public Behaviour {
  ENGINE_OBJECT(IkProbe, Behaviour)

 public:
  std::vector<std::pair<int, int>> calls;  // (frame, layer)
  bool look = false;
  float weight = 1.f, body = 0.f, head = 1.f, clamp = 0.f;
  Vec3 target{0.f};

  void OnAnimatorIK(int layer) override {
    calls.emplace_back(Time::frameCount(), layer);
    if (!look) return;
    auto* a = gameObject().GetComponent<Animator>();
    a->SetLookAtWeight(weight, body, head, 1.f, clamp);
    a->SetLookAtPosition(target);
  }
};

// Throws from its IK handler: a standard exception, or (when asked) something else.
class IkThrower final : public Behaviour {
  ENGINE_OBJECT(IkThrower, Behaviour)

 public:
  bool unknown = false;
  void OnAnimatorIK(int) override {
    if (unknown) throw 7;
    throw std::runtime_error("bad pose");
  }
};

// A character facing +Z: hips, a spine chain and a head, two legs and two arms, all at identity rotation.
SceneObject& MakeRig(Engine& e, RigKind kind) {
  SceneObject& root = e.CreateObject("Character");
  auto bone = [](SceneObject& parent, HumanBone b, const Vec3& local) -> SceneObject& {
    SceneObject& o = parent.CreateChild(std::string(HumanBoneName(b)));
    o.transform().SetLocalPosition(local);
    return o;
  };
  SceneObject& hips = bone(root, HumanBone::Hips, {0, 1, 0});
  SceneObject& spine = bone(hips, HumanBone::Spine, {0, 0.2f, 0});
  SceneObject& chest = bone(spine, HumanBone::Chest, {0, 0.2f, 0});
  SceneObject& neck = bone(chest, HumanBone::Neck, {0, 0.3f, 0});
  bone(neck, HumanBone::Head, {0, 0.1f, 0});
  SceneObject& lArm = bone(chest, HumanBone::LeftUpperArm, {-0.2f, 0.25f, 0});
  bone(lArm, HumanBone::LeftLowerArm, {0, -0.3f, 0});
  SceneObject& rArm = bone(chest, HumanBone::RightUpperArm, {0.2f, 0.25f, 0});
  bone(rArm, HumanBone::RightLowerArm, {0, -0.3f, 0});
  SceneObject& lLeg = bone(hips, HumanBone::LeftUpperLeg, {-0.1f, 0, 0});
  bone(lLeg, HumanBone::LeftLowerLeg, {0, -0.45f, 0});
  SceneObject& rLeg = bone(hips, HumanBone::RightUpperLeg, {0.1f, 0, 0});
  bone(rLeg, HumanBone::RightLowerLeg, {0, -0.45f, 0});
  root.AddComponent<Animator>().SetRig(kind);
  return root;
}

Transform& Bone(SceneObject& root, HumanBone b) { return *root.GetComponent<Animator>()->bones().Get(b); }

float AngleFromRest(SceneObject& root, HumanBone b) { return math::Angle(Bone(root, b).localRotation(), math::Identity()); }

class AnimatorTest : public EngineTest {};

TEST_F(AnimatorTest, DampedFloatFollowsTheEnginesDampFormulaAndConverges) {
  auto& a = engine().CreateObject("A").AddComponent<Animator>();
  const float dt = 1.f / 60.f, damp = 0.1f;
  float expected = 0.f, velocity = 0.f;
  for (int i = 0; i < 12; ++i) {
    a.SetFloat("DotZ", 1.f, damp, dt);
    expected = math::SmoothDamp(expected, 1.f, velocity, damp, dt);
    ASSERT_FLOAT_EQ(a.GetFloat("DotZ"), expected) << "step " << i;
  }
  // Part of the way after 0.2 s, never past the target, there within 1e-3 after a second.
  EXPECT_GT(a.GetFloat("DotZ"), 0.5f);
  EXPECT_LT(a.GetFloat("DotZ"), 1.f);
  for (int i = 12; i < 60; ++i) a.SetFloat("DotZ", 1.f, damp, dt);
  EXPECT_NEAR(a.GetFloat("DotZ"), 1.f, 1e-3f);
  // Turning back is damped too, from rest: the undamped set cleared the velocity.
  a.SetFloat("DotZ", 1.f);
  a.SetFloat("DotZ", -1.f, damp, dt);
  float v = 0.f;
  EXPECT_FLOAT_EQ(a.GetFloat("DotZ"), math::SmoothDamp(1.f, -1.f, v, damp, dt));
  // No damp time: at once.
  a.SetFloat("DotZ", 0.25f, 0.f, dt);
  EXPECT_FLOAT_EQ(a.GetFloat("DotZ"), 0.25f);
}

TEST_F(AnimatorTest, ParametersTriggersAndLayerWeights) {
  auto& a = engine().CreateObject("A").AddComponent<Animator>();
  EXPECT_FLOAT_EQ(a.GetFloat("Missing"), 0.f);
  EXPECT_FALSE(a.GetBool("Missing"));
  a.SetBool("Aim", true);
  EXPECT_TRUE(a.GetBool("Aim"));
  a.SetTrigger("Shot");
  EXPECT_TRUE(a.IsTriggerSet("Shot"));
  Frames(3);  // no driver consumes it
  EXPECT_TRUE(a.IsTriggerSet("Shot"));
  a.ResetTrigger("Shot");
  EXPECT_FALSE(a.IsTriggerSet("Shot"));
  EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1.f);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.f);
  a.SetLayerWeight(1, 1.f);
  a.SetLayerWeight(0, 0.f);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1.f);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1.f);
  EXPECT_THROW(a.SetLayerWeight(4, 1.f), std::out_of_range);
  EXPECT_THROW(a.GetLayerWeight(-1), std::out_of_range);
}

TEST_F(AnimatorTest, IkPassRunsOncePerFrameAndLayerOnTheAnimatorsObject) {
  SceneObject& o = engine().CreateObject("Enemy");
  auto& animator = o.AddComponent<Animator>();
  auto& probe = o.AddComponent<IkProbe>();
  auto& elsewhere = engine().CreateObject("Other").AddComponent<IkProbe>();
  Frames(3);
  ASSERT_EQ(probe.calls.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(probe.calls[i], std::make_pair(int(i) + 1, 0));
  EXPECT_TRUE(elsewhere.calls.empty());
  animator.SetIkLayers({0, 1});
  Frames(1);
  ASSERT_EQ(probe.calls.size(), 5u);
  EXPECT_EQ(probe.calls[3].second, 0);
  EXPECT_EQ(probe.calls[4].second, 1);
  // Disabled animator, or disabled behaviour: no calls.
  animator.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(probe.calls.size(), 5u);
  animator.SetEnabled(true);
  probe.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(probe.calls.size(), 5u);
}

TEST_F(AnimatorTest, WhatAnIkHandlerThrowsIsLoggedAndTheOthersAreStillCalled) {
  SceneObject& o = engine().CreateObject("Enemy");
  o.AddComponent<Animator>().SetIkLayers({0, 1});
  auto& thrower = o.AddComponent<IkThrower>();
  auto& probe = o.AddComponent<IkProbe>();
  const std::string name(thrower.GetType().Name());
  Frames(1);
  ASSERT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(probe.calls[0].second, 0);
  EXPECT_EQ(probe.calls[1].second, 1);
  EXPECT_EQ(log().Count("Exception in " + name + ".OnAnimatorIK: bad pose"), 2u) << "once per layer";
  thrower.unknown = true;
  Frames(1);
  EXPECT_EQ(probe.calls.size(), 4u);
  EXPECT_EQ(log().Count("Unknown exception in " + name + ".OnAnimatorIK"), 2u);
}

TEST_F(AnimatorTest, LookAtTurnsTheHeadTowardTheTarget) {
  SceneObject& rig = MakeRig(engine(), RigKind::None);
  auto& probe = rig.AddComponent<IkProbe>();
  Frames(1);
  Transform& head = Bone(rig, HumanBone::Head);
  const Vec3 headPos = head.position();
  auto facing = [&] { return head.rotation() * math::kForward; };
  auto angleTo = [&](const Vec3& target) { return math::Angle(facing(), target - headPos); };

  struct Case {
    const char* why;
    float weight, clamp;
    Vec3 target;
    float expectedAngle;  // left between the head's facing and the target
  };
  const Case cases[] = {
      {"full weight: faces the target", 1.f, 0.f, headPos + Vec3(3, 1, 3), 0.f},
      {"half weight: half the turn", 0.5f, 0.f, headPos + Vec3(5, 0, 0), 45.f},
      {"clamped to 90 degrees: a target behind is turned to halfway", 1.f, 0.5f, headPos + Vec3(0.01f, 0, -5), 90.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    probe.look = true;
    probe.weight = c.weight;
    probe.clamp = c.clamp;
    probe.target = c.target;
    Frames(1);
    EXPECT_NEAR(angleTo(c.target), c.expectedAngle, 1.f);
    // Repeated frames do not wind the head further: each pass starts from the pose.
    Frames(2);
    EXPECT_NEAR(angleTo(c.target), c.expectedAngle, 1.f);
  }
  // A pass that sets no look-at leaves the head in its pose.
  probe.look = false;
  Frames(1);
  EXPECT_NEAR(math::Angle(facing(), math::kForward), 0.f, 1e-3f);
  // The body's share turns the chest too.
  probe.look = true;
  probe.weight = 1.f;
  probe.body = 1.f;
  probe.clamp = 0.f;
  probe.target = headPos + Vec3(5, 0, 0);
  Frames(1);
  EXPECT_GT(math::Angle(Bone(rig, HumanBone::Chest).rotation() * math::kForward, math::kForward), 20.f);
  EXPECT_NEAR(angleTo(probe.target), 0.f, 1.f);
}

TEST_F(AnimatorTest, EnemyDriverWalksBySpeedAimsAndRecoils) {
  SceneObject& rig = MakeRig(engine(), RigKind::Enemy);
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

TEST_F(AnimatorTest, HeroDriverJumpsAndShootsOnLayerOne) {
  SceneObject& rig = MakeRig(engine(), RigKind::Hero);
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
TEST_F(AnimatorTest, HeroDriverHangsAfterABottomJumpAndCrouchesAfterATopJump) {
  SceneObject& rig = MakeRig(engine(), RigKind::Hero);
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

TEST_F(AnimatorTest, AimingPointsTheHangingGunArmForward) {
  SceneObject& rig = MakeRig(engine(), RigKind::Enemy);
  Frames(1);
  Transform& arm = Bone(rig, HumanBone::RightUpperArm);
  Transform& hand = Bone(rig, HumanBone::RightLowerArm);
  EXPECT_NEAR(hand.position().y, arm.position().y - 0.3f, 1e-4f);  // hanging
  rig.GetComponent<Animator>()->SetBool("Aim", true);
  engine().RunFor(0.5);
  Vec3 along = math::SafeNormalize(hand.position() - arm.position());
  EXPECT_GT(along.z, 0.95f);  // straight ahead, toward +Z
}

TEST_F(AnimatorTest, DisabledAnimatorLeavesTheBonesAlone) {
  SceneObject& rig = MakeRig(engine(), RigKind::Enemy);
  auto& a = *rig.GetComponent<Animator>();
  a.SetBool("Aim", true);
  engine().RunFor(0.5);
  a.SetEnabled(false);
  Transform& arm = Bone(rig, HumanBone::RightUpperArm);
  Quat posed = arm.localRotation();
  arm.SetLocalRotation(math::Euler(0, 0, 30));  // a ragdoll would move it now
  Frames(3);
  EXPECT_NE(arm.localRotation(), posed);
  EXPECT_NEAR(math::Angle(arm.localRotation(), math::Euler(0, 0, 30)), 0.f, 1e-3f);
}

TEST_F(AnimatorTest, ANaNWeightCountsAsNone) {
  // Each weight the game sets, given NaN: it reads back as 0 and every bone stays finite.
  const float nan = std::nanf("");
  struct Case {
    const char* weight;
    float look, body, clamp, layer, aim;
  };
  const Case cases[] = {
      {"look-at", nan, 0.f, 0.f, 0.f, 0.f},    {"look-at body", 1.f, nan, 0.f, 0.f, 0.f},
      {"look-at clamp", 1.f, 0.f, nan, 0.f, 0.f}, {"layer", 0.f, 0.f, 0.f, nan, 0.f},
      {"aim", 0.f, 0.f, 0.f, 0.f, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    SceneObject& rig = MakeRig(engine(), RigKind::Enemy);
    auto& animator = *rig.GetComponent<Animator>();
    auto& probe = rig.AddComponent<IkProbe>();
    SceneObject& target = engine().CreateObject("Target");
    target.transform().SetPosition({5, 1.7f, 5});
    Frames(1);
    Transform& chest = Bone(rig, HumanBone::Chest);
    auto& aim = chest.gameObject().AddComponent<AimConstraint>();
    aim.SetTarget(&target.transform());
    aim.SetWeight(c.aim);
    animator.SetLayerWeight(1, c.layer);
    probe.look = true;
    probe.weight = c.look;
    probe.body = c.body;
    probe.clamp = c.clamp;
    probe.target = target.transform().position();
    Frames(2);
    EXPECT_EQ(animator.lookAtWeight(), std::isnan(c.look) ? 0.f : c.look);
    EXPECT_EQ(animator.GetLayerWeight(1), 0.f);
    EXPECT_EQ(aim.weight(), 0.f);
    rig.ForEachInHierarchy([&](SceneObject& bone) {
      const Quat q = bone.transform().rotation();
      EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
          << bone.GetName();
    });
    Engine::DestroyNow(target);
    Engine::DestroyNow(rig);
  }
}

TEST_F(AnimatorTest, AimConstraintPointsABoneAtItsTargetAfterThePose) {
  SceneObject& rig = MakeRig(engine(), RigKind::Enemy);
  SceneObject& target = engine().CreateObject("AimTarget");
  target.transform().SetPosition({10, 1.7f, 10});
  Frames(1);  // the animator binds its bones on its first pass
  Transform& chest = Bone(rig, HumanBone::Chest);
  auto& aim = chest.gameObject().AddComponent<AimConstraint>();
  aim.SetTarget(&target.transform());
  Frames(1);
  Vec3 toTarget = target.transform().position() - chest.position();
  EXPECT_NEAR(math::Angle(chest.forward(), toTarget), 0.f, 0.5f);
  EXPECT_NEAR(chest.up().y, std::cos(math::Angle(Vec3(toTarget.x, 0, toTarget.z), toTarget) * math::kDeg2Rad),
              1e-3f);  // no roll
  // Half weight: half way between the animated pose (facing +Z) and the target; moving the target follows.
  aim.SetWeight(0.5f);
  target.transform().SetPosition(chest.position() + Vec3(10, 0, 0));
  Frames(1);
  EXPECT_NEAR(math::Angle(chest.forward(), math::kForward), 45.f, 1.f);
  aim.SetTarget(nullptr);
  Frames(1);
  EXPECT_NEAR(math::Angle(chest.forward(), math::kForward), 0.f, 1.f);
}

}  // namespace
}  // namespace engine::testing
