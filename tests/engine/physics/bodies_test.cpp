#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "tests/engine/physics/physics_test_support.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/user_layers.hpp"

namespace engine::testing {
namespace {

class BodiesTest : public EngineTest {
 protected:
  void SetUp() override { floor_ = &MakeBox(engine(), "Floor", {0, -0.5f, 0}, {20, 1, 20}); }
  SceneObject* floor_ = nullptr;
};

TEST_F(BodiesTest, SimulatedBodyFallsAndRestsOnTheFloor) {
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 5, 0}, 0.5f);
  engine().RunFor(0.5);
  // Free fall for 0.5 s: 5 - g t^2 / 2, to within a step.
  EXPECT_NEAR(ball.transform().position().y, 5.f - 0.5f * 9.81f * 0.25f, 0.15f);
  engine().RunFor(3.0);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodiesTest, KinematicBodySwitchedToDynamicFalls) {
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 5, 0}, 0.5f, true);
  engine().RunFor(1.0);
  EXPECT_FLOAT_EQ(ball.transform().position().y, 5.f);
  ball.GetComponent<Rigidbody>()->SetIsKinematic(false);
  engine().RunFor(0.5);
  EXPECT_LT(ball.transform().position().y, 4.f);
  EXPECT_LT(ball.GetComponent<Rigidbody>()->velocity().y, -3.f);
}

TEST_F(BodiesTest, ContactsAreMadeOnlyWhereASimulatedBodyTakesPart) {
  // Two kinematic balls overlapping each other and the floor: nothing there can push anything.
  SceneObject& a = MakeBall(engine(), "KinematicA", {0, 0.3f, 0}, 0.5f, true);
  MakeBall(engine(), "KinematicB", {0.4f, 0.3f, 0}, 0.5f, true);
  engine().RunFor(0.2);
  EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 0);
  // A simulated ball dropped onto the floor beside them touches it, and one dropped onto a kinematic
  // ball rests on it: pairs with a simulated side are still made.
  SceneObject& onFloor = MakeBall(engine(), "OnFloor", {5, 1, 0}, 0.5f);
  SceneObject& onBall = MakeBall(engine(), "OnBall", {0, 1.5f, 0}, 0.5f);
  engine().RunFor(1.0);
  EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 2);
  EXPECT_NEAR(onFloor.transform().position().y, 0.5f, 0.05f);
  EXPECT_GT(onBall.transform().position().y, 1.f);
  // Turned simulated, a kinematic ball makes its contacts from the next step.
  a.GetComponent<Rigidbody>()->SetIsKinematic(false);
  engine().RunFor(0.1);
  EXPECT_GE(PhysicsWorld::Get().touchingPairCount(), 4);  // a with the floor, with b, with the ball on it
}

TEST_F(BodiesTest, GravityOffDragAndImpulse) {
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 5, 0}, 0.5f);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetMass(2.f);
  rb.AddForce({4, 0, 0}, ForceMode::Impulse);  // 2 m/s for a 2 kg body
  engine().RunFor(1.0);
  EXPECT_NEAR(ball.transform().position().y, 5.f, 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 2.f, 1e-3f);
  EXPECT_NEAR(ball.transform().position().x, 2.f, 0.05f);
  // Drag 1 for one second of 0.02 s steps: v * (1 / 1.02)^50.
  rb.SetDrag(1.f);
  engine().RunFor(1.0);
  EXPECT_NEAR(rb.velocity().x, 2.f * std::pow(1.f / 1.02f, 50.f), 0.02f);
}

TEST_F(BodiesTest, WritingTheTransformTeleportsAndDeactivationRemoves) {
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 0.5f, 0}, 0.5f);
  engine().RunFor(0.5);
  ball.transform().SetPosition({3, 0.5f, 3});
  engine().RunFor(0.2);
  EXPECT_NEAR(ball.transform().position().x, 3.f, 1e-3f);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  int objects = PhysicsWorld::Get().bulletObjectCount();
  ball.SetActive(false);
  Frames(1);
  EXPECT_EQ(PhysicsWorld::Get().bulletObjectCount(), objects - 1);
  float y = ball.transform().position().y;
  floor_->SetActive(false);
  ball.SetActive(true);
  engine().RunFor(0.5);
  EXPECT_LT(ball.transform().position().y, y - 0.5f);  // no floor any more
}

TEST_F(BodiesTest, ABodyAsleepOnAVanishingFloorFalls) {
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 0.5f, 0}, 0.5f);
  engine().RunFor(4.0);
  ASSERT_TRUE(ball.GetComponent<Rigidbody>()->IsSleeping());
  floor_->SetActive(false);
  engine().RunFor(0.5);
  EXPECT_LT(ball.transform().position().y, -0.5f);
}

TEST_F(BodiesTest, IgnoredLayerPairsFallThrough) {
  Physics::IgnoreLayerCollision(layers::kDefault, layers::kPlayer);
  SceneObject& ghost = MakeBall(engine(), "Ghost", {0, 2, 0}, 0.5f, false, layers::kPlayer);
  SceneObject& solid = MakeBall(engine(), "Solid", {3, 2, 0}, 0.5f, false, layers::kEnemy);
  engine().RunFor(1.5);
  EXPECT_LT(ghost.transform().position().y, -1.f);
  EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodiesTest, KinematicMoverPushesWhatItTouches) {
  SceneObject& ball = MakeBall(engine(), "Ball", {0, 0.5f, 0}, 0.5f);
  SceneObject& pusher = engine().CreateObject("Pusher");
  pusher.transform().SetPosition({-3, 0.5f, 0});
  pusher.AddComponent<BoxCollider>().SetSize(Vec3(1));
  auto& rb = pusher.AddComponent<Rigidbody>();
  rb.SetIsKinematic(true);
  engine().RunFor(0.3);
  for (int i = 0; i < 100; ++i) {
    rb.MovePosition(pusher.transform().position() + Vec3(0.03f, 0, 0));  // 1.5 m/s
    engine().Step();
  }
  // One move per physics step (about 83 in 100 frames at 60 Hz): the transform follows MovePosition,
  // and the ball has been shoved ahead of the pusher.
  EXPECT_GT(pusher.transform().position().x, -1.f);
  EXPECT_GT(ball.transform().position().x, pusher.transform().position().x + 0.9f);
  EXPECT_GT(ball.transform().position().x, 0.5f);
}

TEST_F(BodiesTest, ContinuousModeKeepsAFastBodyFromTunnelling) {
  // A 0.1 m wall and a small ball at 200 m/s: 4 m per step, far more than the wall is thick.
  MakeBox(engine(), "Wall", {0, 5, 5}, {10, 10, 0.1f});
  struct Case {
    CollisionDetectionMode mode;
    bool stopped;
  };
  for (Case c : {Case{CollisionDetectionMode::Discrete, false}, Case{CollisionDetectionMode::ContinuousDynamic, true},
                 Case{CollisionDetectionMode::ContinuousSpeculative, true}}) {
    SCOPED_TRACE(std::string(EnumName(c.mode)));
    SceneObject& ball = MakeBall(engine(), "Fast", {0, 5, 0}, 0.1f);
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetCollisionDetectionMode(c.mode);
    rb.SetVelocity({0, 0, 200});
    engine().RunFor(0.1);
    EXPECT_EQ(ball.transform().position().z < 5.f, c.stopped) << ball.transform().position().z;
    Engine::DestroyNow(ball);
  }
}

TEST_F(BodiesTest, AKinematicBodyUnderASimulatedOneFollowsAMoveOfTheirRoot) {
  // The simulated carrier's write leaves the rider's placement unread; a move of the root after that
  // must still reach the rider's Bullet body.
  SceneObject& root = engine().CreateObject("Root");
  root.transform().SetPosition({0, 5, 0});
  SceneObject& carrier = root.CreateChild("Carrier");
  carrier.AddComponent<Rigidbody>().SetUseGravity(false);
  SceneObject& rider = carrier.CreateChild("Rider");
  rider.transform().SetLocalPosition({4, 0, 0});
  rider.AddComponent<BoxCollider>().SetSize(Vec3(1));
  rider.AddComponent<Rigidbody>().SetIsKinematic(true);
  engine().RunFor(0.1);
  root.transform().SetPosition({0, 5, 10});
  engine().RunFor(0.1);
  ASSERT_NEAR(rider.transform().position().z, 10.f, 1e-3f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({10, 5, 10}, {-1, 0, 0}, hit, 20.f)) << "the rider at its new place";
  EXPECT_EQ(hit.collider.Get(), rider.GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({10, 5, 0}, {-1, 0, 0}, hit, 20.f)) << "nothing left at the old place";
}

TEST_F(BodiesTest, AColliderMovedOrTurnedWithinItsBodyIsCastAtAndTouchedWhereItIs) {
  // A 3 m bar under a body 5 m up. Alone at the body's own frame the bar is the body's shape itself;
  // with a second collider it is one child of a compound.
  struct Case {
    const char* name;
    bool kinematic;
    bool second;
    bool turn;  // else moved 5 m along +x
  };
  const Case cases[] = {
      {"kinematic alone, moved", true, false, false},  {"kinematic alone, turned", true, false, true},
      {"kinematic compound, moved", true, true, false}, {"kinematic compound, turned", true, true, true},
      {"simulated alone, moved", false, false, false},  {"simulated compound, turned", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& body = engine().CreateObject("Body");
    body.transform().SetPosition({0, 5, 0});
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetIsKinematic(c.kinematic);
    SceneObject& bar = body.CreateChild("Bar");
    auto& barBox = bar.AddComponent<BoxCollider>();
    barBox.SetSize({3, 1, 1});
    if (c.second) {
      SceneObject& other = body.CreateChild("Other");
      other.transform().SetLocalPosition({0, 0, -8});
      other.AddComponent<BoxCollider>();
    }
    Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1.2f, 10, 0}, {0, -1, 0}, hit, 20.f));
    ASSERT_EQ(hit.collider.Get(), &barBox);

    if (c.turn)
      bar.transform().SetLocalRotation(math::Euler({0, 90, 0}));  // the bar now runs along z
    else
      bar.transform().SetLocalPosition({5, 0, 0});
    Frames(2);
    const Vec3 seen = c.turn ? Vec3(0, 10, 1.2f) : Vec3(5, 10, 0);
    ASSERT_TRUE(Physics::Raycast(seen, {0, -1, 0}, hit, 20.f));
    EXPECT_EQ(hit.collider.Get(), &barBox) << "the bar at its new place";
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({1.2f, 10, 0}, {0, -1, 0}, hit, 20.f));
    EXPECT_NE(hit.collider.Get(), &barBox) << "the bar still at its old place";

    if (c.kinematic) {
      SceneObject& ball = MakeBall(engine(), "Ball", seen - Vec3(0, 2, 0), 0.25f);
      engine().RunFor(1.0);
      EXPECT_NEAR(ball.transform().position().y, 5.75f, 0.05f) << "the ball rests on the bar";
      Engine::DestroyNow(ball);
    }
    Engine::DestroyNow(body);
  }
}

TEST_F(BodiesTest, ASimulatedBodyWithoutASolidColliderFallsThroughTheFloor) {
  struct Case {
    const char* carries;
    bool trigger;
  };
  const Case cases[] = {{"nothing", false}, {"a trigger only", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carries);
    SceneObject& body = engine().CreateObject("Body");
    body.transform().SetPosition({0, 2, 0});
    if (c.trigger) body.AddComponent<BoxCollider>().SetIsTrigger(true);
    body.AddComponent<Rigidbody>();
    engine().RunFor(1.5);
    EXPECT_LT(body.transform().position().y, -2.f);
    Engine::DestroyNow(body);
  }
}

TEST_F(BodiesTest, AColliderMovedUnderABodyRidesItAndOneTakenOutStaysBehind) {
  // The carrier has no collider of its own: alone it falls through everything; carrying the crate's
  // 1 m box a metre below it, it rests at 1.5 m.
  SceneObject& carrier = engine().CreateObject("Carrier");
  carrier.transform().SetPosition({0, 3, 0});
  auto& rb = carrier.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  SceneObject& crate = MakeBox(engine(), "Crate", {0, 2, 0}, Vec3(1));
  auto* box = crate.GetComponent<BoxCollider>();
  engine().RunFor(0.1);
  crate.transform().SetParent(&carrier.transform());
  rb.SetUseGravity(true);
  engine().RunFor(2.0);
  EXPECT_NEAR(carrier.transform().position().y, 1.5f, 0.03f) << "the crate re-parented under the body rides it";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.f, LayerMask::kEverything));
  EXPECT_EQ(hit.collider.Get(), box);
  EXPECT_EQ(hit.rigidbody(), &rb);

  crate.transform().SetParent(nullptr);
  carrier.transform().SetPosition({-5, 3, 0});
  engine().RunFor(2.0);
  EXPECT_LT(carrier.transform().position().y, -1.f) << "the crate taken out no longer holds it up";
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.f, LayerMask::kEverything));
  EXPECT_EQ(hit.collider.Get(), box) << "the crate stays where it was left";
  EXPECT_NEAR(hit.distance, 4.f, 0.03f);
  EXPECT_EQ(hit.rigidbody(), nullptr);

  // A body added to the crate's new parent takes it in as well: the crate on the floor holds it up.
  SceneObject& stand = engine().CreateObject("Stand");
  stand.transform().SetPosition({0, 3, 0});
  crate.transform().SetParent(&stand.transform());
  engine().RunFor(0.1);
  auto& standBody = stand.AddComponent<Rigidbody>();
  engine().RunFor(2.0);
  EXPECT_NEAR(stand.transform().position().y, 3.f, 0.03f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.f, LayerMask::kEverything));
  EXPECT_EQ(hit.rigidbody(), &standBody);
}

TEST_F(BodiesTest, AColliderTakenOutFromUnderItsBodyStaysWhereItWasLeft) {
  SceneObject& carrier = engine().CreateObject("Carrier");
  carrier.transform().SetPosition({0, 1.5f, 0});
  carrier.AddComponent<Rigidbody>();
  SceneObject& crate = carrier.CreateChild("Crate");
  crate.transform().SetLocalPosition({0, -1, 0});
  auto& box = crate.AddComponent<BoxCollider>();
  engine().RunFor(0.5);
  ASSERT_NEAR(carrier.transform().position().y, 1.5f, 0.03f) << "resting on the crate";
  crate.transform().SetParent(nullptr);
  carrier.transform().SetPosition({-5, 3, 0});
  engine().RunFor(2.0);
  EXPECT_LT(carrier.transform().position().y, -1.f) << "alone it has nothing to rest on";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.f, LayerMask::kEverything));
  EXPECT_EQ(hit.collider.Get(), &box);
  EXPECT_NEAR(hit.distance, 4.f, 0.03f);
  EXPECT_EQ(hit.rigidbody(), nullptr);
}

}  // namespace
}  // namespace engine::testing
