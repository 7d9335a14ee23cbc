/*
 * Drives an Animator frame by frame through the fixture's Frames() and checks what it leaves
 * behind: stored parameters, IK callbacks, bone rotations and the rig kind in use. Tests on a rig
 * share one order: MakeRig, then a frame, then Bone(), because the animator binds its bones on its
 * first pass. New weights and targets reach the bones in a later Frames() call, so the angle
 * checks come after one. The small behaviours below sit on the animator's object and take its
 * OnAnimatorIK calls, while the "Probe" rig kind supplies a known pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/aim_constraint.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/humanoid_bones.hpp"
#include "engine/animation/pose_driver_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "tests/engine/animation/humanoid_rig.hpp"
#include "tests/engine/animation/probe_pose_driver.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/refusal.hpp"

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
    // Recorded before the look check, so a probe that does not look still counts its calls.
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
    // An int is not a std::exception, so only a catch-all handler can stop it, and there is no
    // what() text to log.
    if (unknown) throw 7;
    throw std::runtime_error("bad pose");
  }
};

class AnimatorTest : public EngineTest {};

TEST_F(AnimatorTest, DampedFloatFollowsTheEnginesDampFormulaAndConverges) {
  auto& a = engine().CreateObject("A").AddComponent<Animator>();
  const float dt = 1.f / 60.f, damp = 0.1f;
  // The test's own copy of the damper's state. The velocity must carry over from step to step, as
  // the animator's does for "DotZ"; restarting it at 0 each time would give another curve.
  float expected = 0.f, velocity = 0.f;
  for (int i = 0; i < 12; ++i) {
    a.SetFloat("DotZ", 1.f, damp, dt);
    expected = math::SmoothDamp(expected, 1.f, velocity, damp, dt);
    // Stops at the first step that differs, since each later step builds on it.
    ASSERT_FLOAT_EQ(a.GetFloat("DotZ"), expected) << "step " << i;
  }
  // Part of the way after 0.2 s, never past the target, there within 1e-3 after a second.
  EXPECT_GT(a.GetFloat("DotZ"), 0.5f);
  EXPECT_LT(a.GetFloat("DotZ"), 1.f);
  // The 12 steps above made 12/60 = 0.2 s; these 48 bring the total to 60/60 = 1 s.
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
  // A parameter that was never set reads as zero or false; it does not throw.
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
  // Layer 0 is the base layer: this call is accepted, but its weight still reads 1 below.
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
  // This object has no animator, so its probe must stay silent.
  auto& elsewhere = engine().CreateObject("Other").AddComponent<IkProbe>();
  Frames(3);
  ASSERT_EQ(probe.calls.size(), 3u);
  // Layer 0 is the default IK layer and the first frame is number 1, so the calls are (1, 0), (2,
  // 0) and (3, 0).
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(probe.calls[i], std::make_pair(int(i) + 1, 0));
  EXPECT_TRUE(elsewhere.calls.empty());
  animator.SetIkLayers({0, 1});
  Frames(1);
  // One more frame with two layers adds two calls: 3 + 2 = 5.
  ASSERT_EQ(probe.calls.size(), 5u);
  EXPECT_EQ(probe.calls[3].second, 0);
  EXPECT_EQ(probe.calls[4].second, 1);
  // Disabled animator, or disabled behaviour: no calls.
  animator.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(probe.calls.size(), 5u);
  animator.SetEnabled(true);
  // The animator is on again by now, so this part depends on the behaviour's own flag alone.
  probe.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(probe.calls.size(), 5u);
}

TEST_F(AnimatorTest, WhatAnIkHandlerThrowsIsLoggedAndTheOthersAreStillCalled) {
  SceneObject& o = engine().CreateObject("Enemy");
  o.AddComponent<Animator>().SetIkLayers({0, 1});
  // Shares the object with the probe: an exception that escaped the pass would cost the probe at
  // least its call for layer 1.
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
  // Only the second frame throws the int, once for each of its two layers, so this message also
  // counts 2.
  EXPECT_EQ(log().Count("Unknown exception in " + name + ".OnAnimatorIK"), 2u);
}

TEST_F(AnimatorTest, LookAtTurnsTheHeadTowardTheTarget) {
  // With no driver the pose is the rest pose, so any turn of the head comes from the look-at.
  SceneObject& rig = MakeRig(engine(), PoseDriverRegistry::kNone);
  auto& probe = rig.AddComponent<IkProbe>();
  Frames(1);
  Transform& head = Bone(rig, HumanBone::Head);
  // Taken once for the whole test: the head turns about its own joint, and the spine chain stands
  // straight below it, so a level turn of the chest does not move it either.
  const Vec3 headPos = head.position();
  auto facing = [&] { return head.rotation() * math::kForward; };
  auto angleTo = [&](const Vec3& target) { return math::Angle(facing(), target - headPos); };

  struct Case {
    const char* why;
    float weight, clamp;
    Vec3 target;
    float expectedAngle;  // left between the head's facing and the target
  };
  // The angle left is the angle to the target minus the turn. A target along +X is 90 degrees from
  // +Z, so half weight turns 45 and leaves 45. Clamp 0.5 allows 180 * (1 - 0.5) = 90 degrees, and
  // a target almost 180 behind leaves about 90. Its 0.01 sideways offset gives the turn a definite
  // side, which an exactly opposite target would not.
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
  // The head still ends on the target: the chest's turn counts toward the head's and is not added
  // on top of it.
  EXPECT_NEAR(angleTo(probe.target), 0.f, 1.f);
}

TEST_F(AnimatorTest, DisabledAnimatorLeavesTheBonesAlone) {
  SceneObject& rig = MakeRig(engine(), ProbePoseDriver::kKind);
  auto& a = *rig.GetComponent<Animator>();
  a.SetFloat("Raise", 80.f);
  Frames(1);
  a.SetEnabled(false);
  Transform& arm = Bone(rig, HumanBone::RightUpperArm);
  // A copy, not a reference, so it keeps the driven pose after the bone is moved by hand below.
  Quat posed = arm.localRotation();
  EXPECT_NEAR(AngleFromRest(rig, HumanBone::RightUpperArm), 80.f, 0.5f);
  arm.SetLocalRotation(math::Euler(0, 0, 30));  // a ragdoll would move it now
  Frames(3);
  EXPECT_NE(arm.localRotation(), posed);
  // The rotation set by hand survives three frames, which neither a reset to rest nor a new pose
  // would allow.
  EXPECT_NEAR(math::Angle(arm.localRotation(), math::Euler(0, 0, 30)), 0.f, 1e-3f);
  // The driver counts its own passes, so 1 means that it ran only in the frame before the animator
  // was disabled.
  EXPECT_FLOAT_EQ(a.GetFloat("Passes"), 1.f);
}

TEST_F(AnimatorTest, ANaNWeightCountsAsNone) {
  // Each weight the game sets, given NaN: it reads back as 0 and every bone stays finite.
  const float nan = std::nanf("");
  struct Case {
    const char* weight;
    float look, body, clamp, layer, aim;
  };
  // Each row puts NaN in one weight. The body and clamp rows keep the look-at weight at 1, so that
  // the look-at is active while their value is bad.
  const Case cases[] = {
      {"look-at", nan, 0.f, 0.f, 0.f, 0.f},    {"look-at body", 1.f, nan, 0.f, 0.f, 0.f},
      {"look-at clamp", 1.f, 0.f, nan, 0.f, 0.f}, {"layer", 0.f, 0.f, 0.f, nan, 0.f},
      {"aim", 0.f, 0.f, 0.f, 0.f, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    // A new rig for each row, so a rotation spoiled by one case cannot fail the next.
    SceneObject& rig = MakeRig(engine(), ProbePoseDriver::kKind);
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
    // The second frame runs on whatever the first left in the bones.
    Frames(2);
    // NaN compares unequal even to itself, so the expected value has to be replaced by 0 here; the
    // other rows read back what they set.
    EXPECT_EQ(animator.lookAtWeight(), std::isnan(c.look) ? 0.f : c.look);
    EXPECT_EQ(animator.GetLayerWeight(1), 0.f);
    EXPECT_EQ(aim.weight(), 0.f);
    rig.ForEachInHierarchy([&](SceneObject& bone) {
      const Quat q = bone.transform().rotation();
      // One NaN component spoils a rotation, so all four are tested. World rotations also take in
      // whatever a parent bone passes down.
      EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
          << bone.GetName();
    });
    Engine::DestroyNow(target);
    Engine::DestroyNow(rig);
  }
}

TEST_F(AnimatorTest, AimConstraintPointsABoneAtItsTargetAfterThePose) {
  SceneObject& rig = MakeRig(engine(), ProbePoseDriver::kKind);
  SceneObject& target = engine().CreateObject("AimTarget");
  target.transform().SetPosition({10, 1.7f, 10});
  Frames(1);  // the animator binds its bones on its first pass
  Transform& chest = Bone(rig, HumanBone::Chest);
  // The constraint belongs on the bone it turns, not on the rig's root.
  auto& aim = chest.gameObject().AddComponent<AimConstraint>();
  aim.SetTarget(&target.transform());
  Frames(1);
  Vec3 toTarget = target.transform().position() - chest.position();
  EXPECT_NEAR(math::Angle(chest.forward(), toTarget), 0.f, 0.5f);
  // Without roll, pitching the bone by an angle p leaves its up axis with y = cos(p). The chest is
  // at height 1 + 0.2 + 0.2 = 1.4, so the target is 0.3 above it at a level distance of about
  // 14.1, and p is about 1.2 degrees.
  EXPECT_NEAR(chest.up().y, std::cos(math::Angle(Vec3(toTarget.x, 0, toTarget.z), toTarget) * math::kDeg2Rad),
              1e-3f);  // no roll
  // Half weight: half way between the animated pose (facing +Z) and the target; moving the target follows.
  aim.SetWeight(0.5f);
  // Straight to the side is 90 degrees from the pose's facing, so half weight must give 45.
  target.transform().SetPosition(chest.position() + Vec3(10, 0, 0));
  Frames(1);
  EXPECT_NEAR(math::Angle(chest.forward(), math::kForward), 45.f, 1.f);
  aim.SetTarget(nullptr);
  Frames(1);
  // With no target the chest is back in the animated pose after one frame: nothing of the earlier
  // aim stays in the bone.
  EXPECT_NEAR(math::Angle(chest.forward(), math::kForward), 0.f, 1.f);
}

// The rig kinds the layers above register: the animator builds a driver per kind and runs it each pass.
TEST_F(AnimatorTest, ARegisteredRigKindDrivesThePoseOncePerFrame) {
  const auto names = PoseDriverRegistry::Names();
  // An ASSERT, because names[0] is read next.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "None");
  // An index is the kind's place in Names(). "Probe" is expected last, so registering another kind
  // after it in this test program would fail this line.
  EXPECT_EQ(PoseDriverRegistry::IndexOf(ProbePoseDriver::kKind), static_cast<int>(names.size()) - 1);
  // "None" yields no driver at all, and callers must expect the null pointer.
  EXPECT_EQ(PoseDriverRegistry::Make(0), nullptr);
  EXPECT_NE(PoseDriverRegistry::Make(PoseDriverRegistry::IndexOf(ProbePoseDriver::kKind)), nullptr);

  SceneObject& rig = MakeRig(engine(), ProbePoseDriver::kKind);
  auto& a = *rig.GetComponent<Animator>();
  EXPECT_EQ(a.rig(), "Probe");
  a.SetTrigger("Poke");
  a.SetFloat("Raise", 45.f);
  Frames(3);
  EXPECT_FLOAT_EQ(a.GetFloat("Passes"), 3.f);
  EXPECT_FLOAT_EQ(a.GetFloat("Pokes"), 1.f) << "the driver consumed the trigger once";
  EXPECT_NEAR(AngleFromRest(rig, HumanBone::RightUpperArm), 45.f, 0.5f);
  // Back to no driver: the next pass starts from the rest pose and nothing poses it.
  a.SetRig(PoseDriverRegistry::kNone);
  Frames(1);
  // The float outlives the change of rig and stays at 3, which shows that the old driver no longer
  // runs.
  EXPECT_FLOAT_EQ(a.GetFloat("Passes"), 3.f);
  EXPECT_LT(AngleFromRest(rig, HumanBone::RightUpperArm), 1e-3f);
}

TEST_F(AnimatorTest, UnknownOrRepeatedRigKindsAreRefused) {
  auto& a = engine().CreateObject("A").AddComponent<Animator>();
  a.SetRig(ProbePoseDriver::kKind);
  ExpectThrowsWithText<std::invalid_argument>([&] { a.SetRig("Nobody"); }, "rig: no rig kind 'Nobody' is registered");
  // A refused kind leaves the earlier one in place.
  EXPECT_EQ(a.rig(), "Probe");

  const std::size_t kinds = PoseDriverRegistry::Names().size();
  struct Row {
    const char* why;
    const char* name;
    bool factory;
    const char* message;
  };
  for (const Row& row : {
           Row{"an empty name", "", true, "name: a rig kind's name is not empty"},
           Row{"the built-in kind", "None", true, "name: the rig kind 'None' is taken"},
           Row{"a kind registered already", "Probe", true, "name: the rig kind 'Probe' is taken"},
           Row{"no factory", "Empty", false, "factory: the rig kind 'Empty' needs one"},
       }) {
    SCOPED_TRACE(row.why);
    // Left empty, this is what the "no factory" row passes. The other rows fill it in, so that
    // only their name can be the reason for the refusal.
    PoseDriverRegistry::Factory factory;
    if (row.factory) factory = [] { return std::unique_ptr<PoseDriver>(); };
    ExpectThrowsWithText<std::invalid_argument>([&] { PoseDriverRegistry::Register(row.name, factory); }, row.message);
  }
  // None of the four refusals may leave an entry behind.
  EXPECT_EQ(PoseDriverRegistry::Names().size(), kinds);
  // Valid indices run from 0 to kinds - 1, so the count itself is the first one out of range.
  EXPECT_THROW(PoseDriverRegistry::Make(static_cast<int>(kinds)), std::out_of_range);
  EXPECT_THROW(PoseDriverRegistry::Make(-1), std::out_of_range);
}

}  // namespace
}  // namespace engine::testing
