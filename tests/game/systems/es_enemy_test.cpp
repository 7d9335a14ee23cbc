#include "game/systems/es_enemy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::CEnemy;
using game::ESEnemy;

// The vision cone and its line of sight, on plain target objects (no system involved).
class VisionTest : public EnemyWorldTest {
 protected:
  engine::SceneObject& Target(const Vec3& at) {
    engine::SceneObject& t = levelRoot_->CreateChild("Target");
    t.transform().SetPosition(at);
    return t;
  }
};

TEST_F(VisionTest, TheVolumeIsStrictAtEveryLimitAndMeasuresAngleAndRangeHorizontally) {
  // The eye is 1.5 m above the root at the origin, facing +z: range 10, heights +1 / -3.
  const float kEye = kEyeHeight;
  struct Case {
    const char* what;
    Vec3 target;
    bool seen;
  };
  const std::vector<Case> cases = {
      {"straight ahead", {0.f, kEye, 5.f}, true},
      {"exactly at the range", {0.f, kEye, 10.f}, false},
      {"just inside the range", {0.f, kEye, 9.99f}, true},
      {"exactly visionHeightAbove above the eye", {0.f, kEye + 1.f, 5.f}, false},
      {"just under visionHeightAbove", {0.f, kEye + 0.99f, 5.f}, true},
      {"exactly visionHeightBelow below the eye", {0.f, kEye - 3.f, 5.f}, false},
      {"just above visionHeightBelow", {0.f, kEye - 2.99f, 5.f}, true},
      {"behind", {0.f, kEye, -5.f}, false},
      {"outside the cone, beside", {5.f, kEye, 5.f}, false},
      {"steeply below but within the heights (angle and range are horizontal)", {0.f, kEye - 2.5f, 0.5f}, true},
  };
  EnemyParts e = MakeEnemy(EnemySpec("Sentry").PerceptionOnly());
  for (const Case& c : cases) {
    engine::SceneObject& t = Target(c.target);
    EXPECT_EQ(ESEnemy::CanSeeObject(*e.enemy, t), c.seen) << c.what;
    t.SetActive(false);
  }
}

TEST_F(VisionTest, ATargetExactlyAtHalfTheAngleIsNotSeenAndOneJustInsideIs) {
  const Vec3 offset(3.f, 0.f, 4.f);
  const float angle = engine::math::Angle(engine::math::kForward, offset);
  auto config = Config();
  EnemyParts e = MakeEnemy(EnemySpec("Sentry").With(config).PerceptionOnly());
  engine::SceneObject& t = Target(Vec3(0.f, kEyeHeight, 0.f) + offset);
  config->visionAngle = angle * 2.f;
  EXPECT_FALSE(ESEnemy::CanSeeObject(*e.enemy, t));
  config->visionAngle = std::nextafter(angle, 180.f) * 2.f;
  EXPECT_TRUE(ESEnemy::CanSeeObject(*e.enemy, t));
}

TEST_F(VisionTest, FacingIsTheRootsAndTheRayRunsAtEyeHeight) {
  // Turning the root turns the cone; turning only the eye does not.
  EnemyParts e = MakeEnemy(EnemySpec("Sentry").Yaw(90.f).PerceptionOnly());
  engine::SceneObject& east = Target({5.f, kEyeHeight, 0.f});
  engine::SceneObject& north = Target({0.f, kEyeHeight, 5.f});
  e.enemy->VisionEye()->SetRotation(engine::math::Identity());
  EXPECT_TRUE(ESEnemy::CanSeeObject(*e.enemy, east));
  EXPECT_FALSE(ESEnemy::CanSeeObject(*e.enemy, north));
  // A wall that stands only above the eye does not block a target standing high (the ray is at eye
  // height); one across the eye's height does.
  engine::SceneObject& high = Target({5.f, kEyeHeight + 0.9f, 0.f});
  Wall({2.5f, kEyeHeight + 0.9f, 0.f}, {0.2f, 0.5f, 4.f});
  EXPECT_TRUE(ESEnemy::CanSeeObject(*e.enemy, high));
  Wall({3.5f, kEyeHeight, 0.f}, {0.2f, 0.5f, 4.f});
  EXPECT_FALSE(ESEnemy::CanSeeObject(*e.enemy, high));
}

TEST_F(VisionTest, AnInactiveTargetIsNeverSeenAndAHitOnAPartOfTheTargetCountsAsSeeingIt) {
  EnemyParts e = MakeEnemy(EnemySpec("Sentry").PerceptionOnly());
  engine::SceneObject& t = Target({0.f, 0.f, 6.f});
  // A shield child of the target, across the ray's path: the ray's first hit is part of the target.
  engine::SceneObject& shield = t.CreateChild("Shield");
  shield.transform().SetPosition({0.f, kEyeHeight, 5.f});
  shield.transform().SetLocalScale({2.f, 2.f, 0.2f});
  shield.AddComponent<engine::BoxCollider>();
  EXPECT_TRUE(ESEnemy::CanSeeObject(*e.enemy, t));
  t.SetActive(false);
  EXPECT_FALSE(ESEnemy::CanSeeObject(*e.enemy, t));
  t.SetActive(true);
  // Something else on the mask in front of it blocks; off the mask it does not.
  engine::SceneObject& crate = Wall({0.f, kEyeHeight, 3.f}, {1.f, 1.f, 1.f});
  EXPECT_FALSE(ESEnemy::CanSeeObject(*e.enemy, t));
  crate.SetLayer(engine::layers::kWater);
  e.enemy->SetConfig([&] {
    auto c = Config();
    c->visionMask = static_cast<int>(~engine::LayerMask::Bit(engine::layers::kWater));
    return c;
  }());
  EXPECT_TRUE(ESEnemy::CanSeeObject(*e.enemy, t));
}

TEST_F(VisionTest, HearingIsStrictIgnoresWallsAndMeasuresFromTheRoot) {
  EnemyParts e = MakeEnemy(EnemySpec("Listener").With(Config(30.f, 10.f, 1.f, 3.f, 8.f)).PerceptionOnly());
  // The eye far forward: hearing must not measure from it.
  e.enemy->VisionEye()->SetLocalPosition({0.f, kEyeHeight, 6.f});
  Wall({0.f, 1.f, -3.f}, {4.f, 4.f, 0.5f});
  engine::SceneObject& behindWall = Target({0.f, 0.f, -7.f});
  engine::SceneObject& atRadius = Target({0.f, 0.f, -8.f});
  engine::SceneObject& nearEyeOnly = Target({0.f, 0.f, 9.f});
  EXPECT_TRUE(ESEnemy::CanHearObject(*e.enemy, behindWall));
  EXPECT_FALSE(ESEnemy::CanHearObject(*e.enemy, atRadius));
  EXPECT_FALSE(ESEnemy::CanHearObject(*e.enemy, nearEyeOnly));
}

// Watchers and listeners, kept by the system's walks.
class PerceptionTest : public EnemyWorldTest {};

TEST_F(PerceptionTest, AWallBlocksSightButNotHearingAndEachEnemyRefreshesOnlyItsOwnEntries) {
  EnemyParts a = MakeEnemy(EnemySpec("A").At(Vec3(0.f, 0.f, 0.f)).PerceptionOnly());
  EnemyParts b = MakeEnemy(EnemySpec("B").At(Vec3(0.f, 0.f, 6.f)).Yaw(180.f).PerceptionOnly());
  Frames(1);
  a.enemy->UpdateWatchers.Execute();
  a.enemy->UpdateListeners.Execute();
  b.enemy->UpdateWatchers.Execute();
  b.enemy->UpdateListeners.Execute();
  EXPECT_TRUE(b.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(a.enemy)));
  EXPECT_TRUE(a.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(b.enemy)));
  EXPECT_TRUE(b.enemy->EnemyListeners.Contains(engine::Ref<CEnemy>(a.enemy)));

  Wall({0.f, 1.f, 3.f}, {4.f, 3.f, 0.3f});
  a.enemy->UpdateWatchers.Execute();
  a.enemy->UpdateListeners.Execute();
  EXPECT_FALSE(b.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(a.enemy))) << "A's own evaluation removed it";
  EXPECT_TRUE(a.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(b.enemy))) << "B has not evaluated again";
  EXPECT_TRUE(b.enemy->EnemyListeners.Contains(engine::Ref<CEnemy>(a.enemy))) << "walls do not stop hearing";
  EXPECT_EQ(b.enemy->EnemyWatchers.Count(), 0u);
  EXPECT_EQ(b.enemy->EnemyListeners.Count(), 1u) << "a second evaluation adds no duplicate";
  EXPECT_TRUE(a.enemy->EnemyListeners.Contains(engine::Ref<CEnemy>(b.enemy)));
}

TEST_F(PerceptionTest, ADeadEnemyIsStillATargetAndOneThatLeavesKeepsNoListsOfItsOwn) {
  EnemyParts a = MakeEnemy(EnemySpec("A").PerceptionOnly());
  EnemyParts b = MakeEnemy(EnemySpec("B").At(Vec3(0.f, 0.f, 5.f)).Yaw(180.f).PerceptionOnly());
  Frames(1);
  b.enemy->IsDie = true;
  a.enemy->UpdateWatchers.Execute();
  b.enemy->UpdateWatchers.Execute();
  b.enemy->UpdateListeners.Execute();
  EXPECT_TRUE(b.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(a.enemy)));
  ASSERT_TRUE(a.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(b.enemy)));

  // B leaves the system: its own lists are emptied, but it stays in A's, which only B maintained.
  b.enemy->Disable();
  Frames(1);
  EXPECT_TRUE(b.enemy->EnemyWatchers.Empty());
  EXPECT_TRUE(b.enemy->EnemyListeners.Empty());
  EXPECT_TRUE(a.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(b.enemy)));
  EXPECT_TRUE(a.enemy->EnemyListeners.Contains(engine::Ref<CEnemy>(b.enemy)));
  // Requests to it from there reach nobody: its subscriptions ended.
  int requests = 0;
  auto count = b.enemy->SetFireState.Subscribe([&] { ++requests; });
  a.enemy->Die.Execute();
  EXPECT_EQ(requests, 1) << "the request is sent";
  EXPECT_EQ(b.enemy->State, game::EnemyState::None) << "and changes nothing";
  b.enemy->UpdateWatchers.Execute();
  EXPECT_TRUE(a.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(b.enemy))) << "nor does its own walk run";
}

}  // namespace
}  // namespace gametest
