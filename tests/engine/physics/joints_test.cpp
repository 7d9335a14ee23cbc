#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/fixed_joint.hpp"
#include "engine/physics/spring_joint.hpp"
#include "tests/engine/physics/physics_test_support.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

class JointsTest : public EngineTest {};

TEST_F(JointsTest, SpringJointToAWorldPointHoldsItsBodyBetweenItsDistances) {
  // A 1 kg ball hung under a world point 2 m above it, as a grabbed body hangs from its web.
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 0, 0}, 0.2f);
  auto& spring = ball.AddComponent<SpringJoint>();
  spring.SetAutoConfigureConnectedAnchor(false);
  spring.SetConnectedAnchor({0, 2, 0});
  spring.SetMinDistance(0.5f);
  spring.SetMaxDistance(1.0f);
  spring.SetSpring(200.f);
  spring.SetDamper(5.f);
  // 2 m away, past maxDistance: the spring pulls the ends together.
  EXPECT_NEAR(spring.CurrentForce(), 200.f * 1.f, 1e-3f);
  engine().RunFor(5.0);
  float d = glm::length(ball.transform().position() - Vec3(0, 2, 0));
  // At rest the spring carries the weight: stretch beyond maxDistance = m g / k.
  EXPECT_NEAR(d, 1.0f + 9.81f / 200.f, 0.01f);
  EXPECT_LT(glm::length(ball.GetComponent<Rigidbody>()->velocity()), 0.05f);
  // Within a wider band the spring is slack.
  spring.SetMaxDistance(3.f);
  EXPECT_FLOAT_EQ(spring.CurrentForce(), 0.f);
}

TEST_F(JointsTest, SpringJointPushesOutBelowMinDistanceAndScalesByMass) {
  // The same push on a body with twice the mass scale moves it twice as far in the same time.
  std::vector<float> shifts;
  for (float scale : {1.f, 2.f}) {
    SceneObject& ball = MakeBall(engine(), "Ball", {0, 5, 0}, 0.2f);
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    auto& spring = ball.AddComponent<SpringJoint>();
    spring.SetAutoConfigureConnectedAnchor(false);
    spring.SetConnectedAnchor({0, 5, 0.5f});  // 0.5 m away, 0.5 m inside minDistance
    spring.SetMinDistance(1.f);
    spring.SetMaxDistance(2.f);
    spring.SetSpring(10.f);
    spring.SetDamper(0.f);
    spring.SetMassScale(scale);
    EXPECT_LT(spring.CurrentForce(), 0.f);  // negative: pushes the ends apart
    engine().RunFor(0.1);
    shifts.push_back(-ball.transform().position().z);
    Engine::DestroyNow(ball);
  }
  ASSERT_GT(shifts[0], 0.f);  // moved away from the anchor (toward -z)
  EXPECT_NEAR(shifts[1] / shifts[0], 2.f, 0.2f);
}

TEST_F(JointsTest, FixedJointCarriesItsBodyAlongAKinematicMover) {
  // The grab: a kinematic carrier without gravity or colliders, fixed to a simulated head.
  SceneObject& head = MakeBall(engine(), "Head", {0, 1, 0}, 0.15f);
  SceneObject& carrier = engine().CreateObject("Carrier");
  carrier.transform().SetPosition({0, 1, 0});
  auto& rb = carrier.AddComponent<Rigidbody>();
  rb.SetIsKinematic(true);
  rb.SetUseGravity(false);
  carrier.AddComponent<FixedJoint>().SetConnectedBody(head.GetComponent<Rigidbody>());
  const Vec3 target(3, 4, -2);
  const int steps = 60;
  for (int i = 1; i <= steps; ++i) {
    rb.MovePosition(glm::mix(Vec3(0, 1, 0), target, float(i) / steps));
    engine().RunFor(0.02);
  }
  engine().RunFor(0.5);
  EXPECT_LT(glm::length(carrier.transform().position() - target), 1e-3f);
  EXPECT_LT(glm::length(head.transform().position() - target), 0.05f);
  // Gravity pulls on the head, the joint holds it.
  engine().RunFor(1.0);
  EXPECT_LT(glm::length(head.transform().position() - target), 0.05f);
}

TEST_F(JointsTest, JointsFollowTheirEnabledFlag) {
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 5, 0}, 0.2f);
  auto& joint = ball.AddComponent<FixedJoint>();  // to the world, where it stands
  engine().RunFor(1.0);
  EXPECT_TRUE(joint.IsActive());
  EXPECT_NEAR(ball.transform().position().y, 5.f, 0.01f);
  joint.SetEnabled(false);
  engine().RunFor(0.5);
  EXPECT_FALSE(joint.IsActive());
  float dropped = ball.transform().position().y;
  EXPECT_LT(dropped, 4.f);
  // On again: it holds the body where it is now, not where it was.
  joint.SetEnabled(true);
  engine().RunFor(1.0);
  EXPECT_NEAR(ball.transform().position().y, dropped, 0.2f);
  // The body gone, the joint rests.
  ball.GetComponent<Rigidbody>()->SetEnabled(false);
  Frames(2);
  EXPECT_FALSE(joint.IsActive());
}

// A small humanoid: hips with a spine, a head and two legs, each bone a capsule body joined to its parent.
struct Ragdoll {
  std::vector<SceneObject*> bones;
};

Ragdoll MakeRagdoll(Engine& e, bool projection) {
  Ragdoll r;
  SceneObject& hips = e.CreateObject("mixamorig:Hips");
  hips.transform().SetPosition({0, 1.5f, 0});
  auto addBone = [&](SceneObject& o, float radius, float height) {
    auto& c = o.AddComponent<CapsuleCollider>();
    c.SetRadius(radius);
    c.SetHeight(height);
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    rb.SetDrag(1.f);
    r.bones.push_back(&o);
  };
  addBone(hips, 0.15f, 0.4f);
  auto child = [&](SceneObject& parent, const char* name, const Vec3& local, float radius, float height) -> SceneObject& {
    SceneObject& o = parent.CreateChild(name);
    o.transform().SetLocalPosition(local);
    addBone(o, radius, height);
    auto& j = o.AddComponent<CharacterJoint>();
    j.SetConnectedBody(parent.GetComponent<Rigidbody>());
    j.SetAnchor({0, -local.y * 0.5f, 0});
    j.SetAxis({0, 1, 0});
    j.SetSwingAxis({1, 0, 0});
    j.SetTwistLimits(-20, 20);
    j.SetSwingLimits(30, 30);
    j.SetEnableProjection(projection);
    return o;
  };
  SceneObject& spine = child(hips, "mixamorig:Spine", {0, 0.45f, 0}, 0.15f, 0.45f);
  child(spine, "mixamorig:Head", {0, 0.45f, 0}, 0.12f, 0.3f);
  child(hips, "mixamorig:LeftUpLeg", {-0.15f, -0.5f, 0}, 0.08f, 0.5f);
  child(hips, "mixamorig:RightUpLeg", {0.15f, -0.5f, 0}, 0.08f, 0.5f);
  return r;
}

TEST_F(JointsTest, CharacterJointRagdollSettlesWithoutExploding) {
  MakeBox(engine(), "Floor", {0, -0.5f, 0}, {20, 1, 20});
  for (bool projection : {false, true}) {
    SCOPED_TRACE(projection ? "with projection" : "without projection");
    Ragdoll r = MakeRagdoll(engine(), projection);
    engine().RunFor(0.2);
    // Kinematic while alive: nothing moves.
    EXPECT_NEAR(r.bones[0]->transform().position().y, 1.5f, 1e-5f);
    // Dead: every bone simulated, as the ragdoll switch does.
    for (SceneObject* b : r.bones) {
      auto* rb = b->GetComponent<Rigidbody>();
      rb->SetIsKinematic(false);
      rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    }
    r.bones[0]->GetComponent<Rigidbody>()->AddForce({0, 0, 30}, ForceMode::Impulse);
    engine().RunFor(4.0);
    for (SceneObject* b : r.bones) {
      Vec3 p = b->transform().position();
      SCOPED_TRACE(b->GetName());
      EXPECT_GT(p.y, -0.05f);  // not through the floor
      EXPECT_LT(p.y, 0.8f);    // collapsed
      EXPECT_LT(glm::length(Vec3(p.x, 0, p.z)), 4.f);  // did not fly off
      EXPECT_LT(glm::length(b->GetComponent<Rigidbody>()->velocity()), 0.3f);  // at rest
      if (b != r.bones[0]) {
        // Still joined: each anchor sits near its parent's connected anchor.
        auto* j = b->GetComponent<CharacterJoint>();
        EXPECT_TRUE(j->IsActive());
        EXPECT_LT(glm::length(j->WorldAnchor() - j->WorldConnectedAnchor()), 0.1f);
      }
    }
    Engine::DestroyNow(*r.bones[0]);
  }
}

TEST_F(JointsTest, ProjectionSnapsAStretchedJointBack) {
  Ragdoll r = MakeRagdoll(engine(), true);
  for (SceneObject* b : r.bones) b->GetComponent<Rigidbody>()->SetIsKinematic(false);
  engine().RunFor(0.1);
  // Yank the head 2 m away, far past any joint's reach: after one step it is back within the distance.
  SceneObject* head = r.bones[2];
  auto* joint = head->GetComponent<CharacterJoint>();
  head->transform().SetPosition(head->transform().position() + Vec3(2, 0, 0));
  engine().RunFor(0.02);
  EXPECT_LE(glm::length(joint->WorldAnchor() - joint->WorldConnectedAnchor()), joint->projectionDistance() + 1e-3f);
}

}  // namespace
}  // namespace engine::testing
