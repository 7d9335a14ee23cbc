/*
 * Fires ray, sphere and box casts through the static Physics calls at colliders in known places
 * and compares the reported collider, distance, point and normal with values worked out by hand.
 * The first fixture sets up a fresh row of boxes for each test, so a test may disable, move,
 * re-layer or destroy one of them. Many tests reuse one RaycastHit for several casts, so each
 * successful cast is asserted before its hit is read. The second fixture has no scene of its own
 * and asks scaled colliders directly for their closest points.
 */
#include <gtest/gtest.h>

#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_debug_view.hpp"
#include "engine/physics/physics_world.hpp"
#include "tests/engine/physics/physics_test_support.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/user_layers.hpp"

namespace engine::testing {
namespace {

class CastsTest : public EngineTest {
 protected:
  // Three unit boxes along +Z: a trigger at z=3, an enemy at z=5, a placement at z=8.
  void SetUp() override {
    // The boxes are one unit deep, so the near faces a ray from the origin meets are at 2.5, 4.5
    // and 7.5. The final true makes this box a trigger.
    trigger_ = &MakeBox(engine(), "Trigger", {0, 0, 3}, Vec3(1), layers::kDefault, true);
    enemy_ = &MakeBox(engine(), "Enemy", {0, 0, 5}, Vec3(1), layers::kEnemy);
    placement_ = &MakeBox(engine(), "Placement", {0, 0, 8}, Vec3(1), layers::kPlacement);
  }
  // Plain pointers to scene objects, filled in by SetUp. A test that destroys one must not use its
  // pointer afterwards.
  SceneObject* trigger_ = nullptr;
  SceneObject* enemy_ = nullptr;
  SceneObject* placement_ = nullptr;
};

TEST_F(CastsTest, RaycastTakesTheNearestColliderOnTheMask) {
  struct Case {
    const char* why;
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: miss
    // Also the expected z of the hit point, because the ray starts at the origin and runs along
    // +Z. Not read for a miss.
    float distance;
  };
  const std::uint32_t enemyAndPlacement = LayerMask::GetMask({"Enemy", "Placement"});
  const Case cases[] = {
      {"everything, triggers by the global default (on)", Physics::kAllLayers, QueryTriggerInteraction::UseGlobal,
       "Trigger", 2.5f},
      {"triggers ignored: the next solid box", Physics::kAllLayers, QueryTriggerInteraction::Ignore, "Enemy", 4.5f},
      {"mask skips the trigger's layer", enemyAndPlacement, QueryTriggerInteraction::Collide, "Enemy", 4.5f},
      {"mask skips the nearer enemy", LayerMask::GetMask({"Placement"}), QueryTriggerInteraction::Collide, "Placement",
       7.5f},
      {"nothing on the mask", LayerMask::GetMask({"Player"}), QueryTriggerInteraction::Collide, nullptr, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new hit for each case, so the empty collider checked after a miss cannot be hidden by the
    // hit of an earlier case.
    RaycastHit hit;
    bool got = Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(got);
      EXPECT_FALSE(hit.collider);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.collider->gameObject().GetName(), c.expected);
    EXPECT_EQ(hit.transform.Get(), &hit.collider->transform());
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    // The normal points out of the near face, back against the ray.
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
  }
}

TEST_F(CastsTest, GlobalTriggerSettingAndMaxDistance) {
  // The casts below pass no trigger argument and so follow this setting: the trigger at 2.5 is
  // passed over and the enemy at 4.5 comes first.
  Physics::SetQueriesHitTriggers(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, Physics::kAllLayers));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Enemy");
  // Too short to reach the enemy's face at 4.5.
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 4.4f, Physics::kAllLayers));
  // The default mask leaves out "Ignore Raycast".
  enemy_->SetLayer(layers::kIgnoreRaycast);
  // Two boxes drop out for different reasons: the trigger by the global setting, the enemy by its
  // new layer.
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Placement");
}

TEST_F(CastsTest, LayerChangesReachCastsAndBodies) {
  RaycastHit hit;
  const std::uint32_t enemies = LayerMask::GetMask({"Enemy"});
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, enemies));
  enemy_->SetLayer(layers::kPlacement);
  // The layer change is given one frame before the cast; a cast within the same frame is not
  // tested here.
  Frames(1);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, enemies));
  // A body re-layered into a layer that ignores the floor's falls through it.
  Physics::IgnoreLayerCollision(layers::kDefault, layers::kPlayer);
  // Set at x = 20, clear of the row. The floor's top is at y = 0, so a ball of radius 0.5 rests
  // with its centre at 0.5.
  MakeBox(engine(), "Floor", {20, -0.5f, 0}, {4, 1, 4});
  SceneObject& ball = MakeBall(engine(), "Ball", {20, 0.5f, 0}, 0.5f);
  // Shows that the floor carries the ball first, so the later fall can be put down to the layer
  // change.
  engine().RunFor(0.5);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  ball.SetLayer(layers::kPlayer);
  engine().RunFor(0.5);
  // Half a second of free fall at 9.81 covers about 1.2 m, from 0.5 down to roughly -0.7.
  EXPECT_LT(ball.transform().position().y, -0.5f);
}

TEST_F(CastsTest, WhatComesOrGoesIsSeenAtOnceAndAMoveFromTheNextFrame) {
  RaycastHit hit;
  Frames(1);
  // No frame runs between this switch and the cast; adding one would hide an update that comes
  // late.
  enemy_->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Enemy", "Placement"})));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Placement") << "a disabled collider is gone at once";
  enemy_->SetActive(true);
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Enemy"})));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "an enabled one is back at once";
  // Poses are read once a frame: a move is seen from the next frame on.
  enemy_->transform().SetPosition({0, 0, 10});
  Frames(1);
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Enemy"})));
  // The centre at 10 less the half size 0.5; the old pose would still give 4.5.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  Engine::DestroyNow(*placement_);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Placement"})))
      << "a destroyed collider is gone at once";
}

TEST_F(CastsTest, SphereCastReportsTheTravelledDistanceAndContactPoint) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vec3(0), 0.5f, Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Enemy"})));
  EXPECT_EQ(hit.collider.Get(), enemy_->GetComponent<BoxCollider>());
  // The distance is how far the centre travels: it stops one radius before the face, 4.5 - 0.5 =
  // 4.0, while the contact point lies on the face itself.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-2f);
  // Off-centre by 0.9: a ray misses the box, the sphere's rim still touches it.
  EXPECT_FALSE(Physics::Raycast(Vec3(0.9f, 0, 0), Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Enemy"})));
  // The box ends at x = 0.5 and the sphere reaches from 0.4 to 1.4, an overlap of 0.1.
  EXPECT_TRUE(Physics::SphereCast(Vec3(0.9f, 0, 0), 0.5f, Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Enemy"})));
}

TEST_F(CastsTest, SphereCastOfNoRadiusIsARayAndANegativeRadiusIsRefused) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vec3(0), 0.f, Vec3(0, 0, 1), hit, 100.f, LayerMask::GetMask({"Enemy"})));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_THROW(Physics::SphereCast(Vec3(0), -1.f, Vec3(0, 0, 1), hit), std::invalid_argument);
  // No direction: nothing is hit, nothing is thrown.
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0), hit));
}

TEST_F(CastsTest, SphereCastStartingInsideAColliderPassesThroughIt) {
  RaycastHit hit;
  // Centre inside the enemy box: that box is not reported, the placement behind it is.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 0, 5), 0.3f, Vec3(0, 0, 1), hit, 100.f,
                                  LayerMask::GetMask({"Enemy", "Placement"})));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Placement");
  // From the centre at 5 to the placement's face at 7.5, less the radius: 7.5 - 5 - 0.3 = 2.2.
  EXPECT_NEAR(hit.distance, 2.2f, 1e-2f);
  // Only overlapping at the start (the rim pokes into the box): still skipped.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 0, 4.2f), 0.5f, Vec3(0, 0, 1), hit, 100.f,
                                  LayerMask::GetMask({"Enemy", "Placement"})));
  // The rim starts at 4.2 + 0.5 = 4.7, past the enemy's face at 4.5, although the centre is still
  // outside.
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Placement");
}

TEST_F(CastsTest, OrientedBoxCastStopsAtAWall) {
  MakeBox(engine(), "Wall", {0, 0, 20}, {10, 10, 0.2f});
  RaycastHit hit;
  // A flat box 1 x 1 x 0, the camera's near plane, swept toward the wall.
  ASSERT_TRUE(Physics::BoxCast(Vec3(0, 0, 12), Vec3(0.5f, 0.5f, 0.f), Vec3(0, 0, 1), hit, math::Identity(), 50.f));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Wall");
  // The wall's near face is at 20 - 0.1 = 19.9, and the box has no depth to subtract: 19.9 - 12 =
  // 7.9. Starting at z = 12 leaves the whole row behind the cast.
  EXPECT_NEAR(hit.distance, 7.9f, 2e-2f);
  // Turned 45 degrees about Y, a 2 x 0.2 x 0.2 bar reaches the wall sooner by its half diagonal.
  RaycastHit turned;
  ASSERT_TRUE(Physics::BoxCast(Vec3(0, 0, 12), Vec3(1.f, 0.1f, 0.1f), Vec3(0, 0, 1), turned,
                               math::Euler(0, 45, 0), 50.f));
  // The half length 1 and half depth 0.1 both project onto Z by cos 45, so the leading corner is
  // about 0.78 ahead of the centre and the travel drops to about 7.12.
  float reach = (1.f + 0.1f) * std::sqrt(0.5f);
  EXPECT_NEAR(turned.distance, 7.9f - reach, 3e-2f);
  // Short of the wall: nothing.
  EXPECT_FALSE(Physics::BoxCast(Vec3(0, 0, 12), Vec3(0.5f), Vec3(0, 0, 1), hit, math::Identity(), 5.f));
}

TEST_F(CastsTest, CastsHitBodiesAndMeshesAndNameTheRightCollider) {
  // A body with two colliders on different layers: the nearer child on a masked-out layer is skipped.
  SceneObject& body = engine().CreateObject("Body");
  // Each object here is placed before its collider is added: the test runs no frame, and a later
  // move would not show in a cast until one had run.
  body.transform().SetPosition({5, 0, 0});
  body.AddComponent<Rigidbody>().SetIsKinematic(true);
  body.AddComponent<SphereCollider>().SetRadius(0.5f);
  SceneObject& arm = body.CreateChild("Arm");
  arm.SetLayer(layers::kPlayer);
  arm.transform().SetLocalPosition({-2, 0, 0});
  arm.AddComponent<BoxCollider>().SetSize(Vec3(1));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit, 100.f, Physics::kAllLayers));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Arm");
  // The arm has no Rigidbody of its own, so the hit must name the one on its parent.
  EXPECT_EQ(hit.rigidbody(), body.GetComponent<Rigidbody>());
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit, 100.f, LayerMask::GetMask({"Default"})));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Body");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  SceneObject& floor = engine().CreateObject("Floor");
  floor.transform().SetPosition({0, -3, 0});
  // Two triangles share the diagonal from corner 0 to corner 2. The ray below comes down at x = z
  // = 1, right on that seam.
  floor.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3});
  ASSERT_TRUE(Physics::Raycast(Vec3(1, 0, 1), Vec3(0, -1, 0), hit, 100.f));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Floor");
  EXPECT_NEAR(hit.distance, 3.f, 1e-3f);
  // Either facing of the normal is accepted.
  EXPECT_NEAR(std::abs(hit.normal.y), 1.f, 1e-3f);
}

TEST_F(CastsTest, CastsLeaveLinesInAnAttachedDebugView) {
  PhysicsDebugView view;
  PhysicsWorld::Get().SetDebugView(&view);
  RaycastHit hit;
  Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.f);
  ASSERT_EQ(view.lines().size(), 2u);  // the ray to the hit, and the hit's normal
  // The ray's line ends at the trigger's face, not at the full 100.
  EXPECT_NEAR(view.lines()[0].to.z, 2.5f, 1e-3f);
  // Drops the two cast lines so that the count below covers the colliders alone.
  view.Clear();
  PhysicsWorld::Get().DrawColliders(view);
  EXPECT_GE(view.lines().size(), 36u);  // three boxes of twelve edges
  // The world was given the address of a local view, so it is detached before the view goes out of
  // scope.
  PhysicsWorld::Get().SetDebugView(nullptr);
}

class ColliderShapesTest : public EngineTest {};

TEST_F(ColliderShapesTest, ClosestPointOfEachShape) {
  SceneObject& o = engine().CreateObject("Shapes");
  o.transform().SetPosition({10, 0, 0});
  o.transform().SetLocalScale({2, 2, 2});
  auto& box = o.AddComponent<BoxCollider>();
  // Around the object at x = 10 this spans x 9 to 11, y -2 to 2 and z -1 to 1.
  box.SetSize({1, 2, 1});  // scaled: 2 x 4 x 2
  auto& sphere = o.AddComponent<SphereCollider>();
  sphere.SetRadius(0.5f);  // scaled: 1
  sphere.SetCenter({0, 1, 0});  // scaled: (0, 2, 0)
  auto& capsule = o.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.25f);
  capsule.SetHeight(2.f);  // scaled: radius 0.5, height 4, segment +-1.5
  struct Case {
    const char* why;
    Collider* c;
    Vec3 query;
    Vec3 expected;
  };
  // Queries and answers are in world space. For the capsule, (13, 1, 0) is nearest to (10, 1, 0)
  // on the segment, and 0.5 of radius gives x = 10.5; above it, the segment's end at 1.5 plus 0.5
  // gives y = 2.
  const Case cases[] = {
      {"box: outside a face", &box, {20, 0, 0}, {11, 0, 0}},
      {"box: outside a corner", &box, {20, 20, 20}, {11, 2, 1}},
      {"box: inside stays put", &box, {10.5f, 1, 0}, {10.5f, 1, 0}},
      {"sphere: toward the scaled centre", &sphere, {10, 10, 0}, {10, 3, 0}},
      {"capsule: beside the segment", &capsule, {13, 1, 0}, {10.5f, 1, 0}},
      {"capsule: beyond the cap", &capsule, {10, 9, 0}, {10, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Vec3 p = c.c->ClosestPoint(c.query);
    EXPECT_NEAR(glm::length(p - c.expected), 0.f, 1e-4f);
  }
  // Extents are half sizes, so the scaled 2 x 4 x 2 box gives (1, 2, 1).
  Bounds b = box.bounds();
  EXPECT_NEAR(glm::length(b.extents - Vec3(1, 2, 1)), 0.f, 1e-4f);
  o.transform().SetRotation(math::Euler(0, 90, 0));
  EXPECT_NEAR(box.ClosestPoint({10, 0, 20}).z, 1.f, 1e-4f);
}

}  // namespace
}  // namespace engine::testing
