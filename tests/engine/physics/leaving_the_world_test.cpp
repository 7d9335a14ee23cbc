// Objects leaving the world while Bullet still holds contacts between them: a level taken out of play
// in one call (deactivated, destroyed, or both) while a fast body is about to hit a wall or another body.
// Bullet keeps a continuous body's predictive contacts until its next step; under AddressSanitizer a
// contact left pointing at a freed object is reported here.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "tests/engine/physics/physics_test_support.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

enum class Partner { StaticWall, RestingBody };
enum class Order { PartnerFirst, BallFirst };
enum class Exit { Deactivate, DestroyNow, DeactivateThenDestroy };

struct Case {
  Partner partner;
  Order order;
  Exit exit;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  std::string s = c.partner == Partner::StaticWall ? "Wall" : "Body";
  s += c.order == Order::PartnerFirst ? "First" : "BallFirst";
  switch (c.exit) {
    case Exit::Deactivate: return s + "Deactivated";
    case Exit::DestroyNow: return s + "DestroyedNow";
    case Exit::DeactivateThenDestroy: return s + "DeactivatedThenDestroyed";
  }
  return s;
}

// Contacts Bullet holds right now, the predictive ones of continuous bodies included.
int HeldContacts() {
  btDispatcher& d = *PhysicsWorld::Get().bulletWorld().getDispatcher();
  int n = 0;
  for (int i = 0; i < d.getNumManifolds(); ++i) n += d.getManifoldByIndexInternal(i)->getNumContacts();
  return n;
}

class LeavingTheWorldTest : public EngineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LeavingTheWorldTest, AFastBodyAndWhatItIsAboutToHitLeaveInOneCall) {
  const Case c = GetParam();
  Physics::SetGravity(Vec3(0));
  SceneObject& level = engine().CreateObject("Level");
  // A wall (no body: an object of its own in Bullet) or a body at rest, its near face at x = 0.
  SceneObject& partner = MakeBox(engine(), "Partner", {0.5f, 0, 0}, Vec3(1));
  if (c.partner == Partner::RestingBody) partner.AddComponent<Rigidbody>().SetUseGravity(false);
  SceneObject& ball = MakeBall(engine(), "Ball", {-3.f, 0, 0}, 0.5f);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  if (c.order == Order::PartnerFirst) {
    partner.SetParent(&level);
    ball.SetParent(&level);
  } else {
    ball.SetParent(&level);
    partner.SetParent(&level);
  }
  Frames(1);
  // 40 m/s is 0.8 m a step, over three times the ball's sweep threshold: the steps before it reaches the
  // partner leave a predictive contact with it.
  rb.SetVelocity({40.f, 0, 0});
  int frames = 0;
  while (HeldContacts() == 0 && frames < 10) {
    Frames(1);
    ++frames;
  }
  ASSERT_GT(HeldContacts(), 0) << "the ball never came close to the partner";

  switch (c.exit) {
    case Exit::Deactivate: level.SetActive(false); break;
    case Exit::DestroyNow: Engine::DestroyNow(level); break;
    case Exit::DeactivateThenDestroy:
      level.SetActive(false);
      Engine::Destroy(level);
      break;
  }
  EXPECT_EQ(PhysicsWorld::Get().bulletObjectCount(), 0);
  EXPECT_EQ(HeldContacts(), 0);
  Frames(3);  // the steps after see nothing of what left
  EXPECT_EQ(PhysicsWorld::Get().bulletObjectCount(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryOrderAndExit, LeavingTheWorldTest, ::testing::Values(
    Case{Partner::StaticWall,  Order::PartnerFirst, Exit::Deactivate},
    Case{Partner::StaticWall,  Order::BallFirst,    Exit::Deactivate},
    Case{Partner::StaticWall,  Order::PartnerFirst, Exit::DestroyNow},
    Case{Partner::StaticWall,  Order::BallFirst,    Exit::DestroyNow},
    Case{Partner::StaticWall,  Order::PartnerFirst, Exit::DeactivateThenDestroy},
    Case{Partner::StaticWall,  Order::BallFirst,    Exit::DeactivateThenDestroy},
    Case{Partner::RestingBody, Order::PartnerFirst, Exit::Deactivate},
    Case{Partner::RestingBody, Order::BallFirst,    Exit::Deactivate},
    Case{Partner::RestingBody, Order::PartnerFirst, Exit::DestroyNow},
    Case{Partner::RestingBody, Order::BallFirst,    Exit::DestroyNow},
    Case{Partner::RestingBody, Order::PartnerFirst, Exit::DeactivateThenDestroy},
    Case{Partner::RestingBody, Order::BallFirst,    Exit::DeactivateThenDestroy}), Name);
// clang-format on

// A collider destroyed alone takes its shape along, while its body stays: nothing may reach the shape
// through the body afterwards, not even a setting changed in the same frame.
class CarriedColliderTest : public EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CarriedColliderTest, ABodyWhoseColliderIsDestroyedKeepsWorking) {
  const bool onChild = GetParam();
  SceneObject& ball = engine().CreateObject("Ball");
  ball.transform().SetPosition({0, 5, 0});
  auto& rb = ball.AddComponent<Rigidbody>();
  SceneObject& holder = onChild ? engine().CreateObject("Shell") : ball;
  if (onChild) {
    holder.SetParent(&ball);
    holder.transform().SetLocalPosition({0, 0.5f, 0});  // off the body's frame: a compound of its own
  }
  holder.AddComponent<SphereCollider>().SetRadius(0.5f);
  // A second collider keeps a compound around on the child case.
  if (onChild) MakeBox(engine(), "Keel", {0, 4.5f, 0}, Vec3(0.5f)).SetParent(&ball);
  Frames(2);
  ASSERT_EQ(PhysicsWorld::Get().bulletObjectCount(), 1);

  Engine::DestroyNow(*holder.GetComponent<SphereCollider>());
  // Each of these reads the body's shape at once.
  rb.SetMass(2.f);
  rb.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  rb.SetIsKinematic(true);
  rb.SetIsKinematic(false);
  const float y = ball.transform().position().y;
  engine().RunFor(0.5);
  EXPECT_EQ(PhysicsWorld::Get().bulletObjectCount(), 1);
  EXPECT_LT(ball.transform().position().y, y - 0.5f);  // still simulated: it falls
}

INSTANTIATE_TEST_SUITE_P(OnTheBodyOrBelowIt, CarriedColliderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OnAChild" : "OnTheBody"; });

}  // namespace
}  // namespace engine::testing
