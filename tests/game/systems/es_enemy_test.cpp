#include "game/systems/es_enemy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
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

namespace gametest {
namespace {

// In a physics step the walks read the step's positions and visit only the enemies near the observer
// (and those whose lists hold it); outside one they test every enemy. Both must give the same lists.
class StepPerceptionTest : public EnemyWorldTest {
 protected:
  using Lists = std::vector<std::pair<std::vector<const CEnemy*>, std::vector<const CEnemy*>>>;
  static std::vector<const CEnemy*> Sorted(const engine::ObservableList<engine::Ref<CEnemy>>& list) {
    std::vector<const CEnemy*> out;
    for (const auto& r : list) out.push_back(r.Get());
    std::sort(out.begin(), out.end());
    return out;
  }
  Lists Snapshot() const {
    Lists out;
    for (const EnemyParts& e : enemies_) out.emplace_back(Sorted(e.enemy->EnemyWatchers), Sorted(e.enemy->EnemyListeners));
    return out;
  }
  std::vector<EnemyParts> enemies_;
};

TEST_F(StepPerceptionTest, TheNearOnlyWalkOfAPhysicsStepGivesTheListsOfTheFullWalk) {
  engine::Random::Seed(42);
  Wall({0.f, 1.5f, 0.f}, {12.f, 3.f, 0.4f});
  Wall({-10.f, 1.5f, 8.f}, {0.4f, 3.f, 10.f});
  for (int i = 0; i < 40; ++i) {
    auto config = Config(engine::Random::Range(20.f, 120.f), engine::Random::Range(4.f, 20.f), 1.f, 3.f,
                         engine::Random::Range(2.f, 15.f));
    const Vec3 at(engine::Random::Range(-25.f, 25.f), engine::Random::Range(0.f, 2.f), engine::Random::Range(-25.f, 25.f));
    enemies_.push_back(MakeEnemy(EnemySpec("E" + std::to_string(i)).At(at).Yaw(engine::Random::Range(0.f, 360.f)).With(config)));
  }
  Frames(3);  // registered, and a few physics steps of waiting (every enemy perceives)
  const Lists stepped = Snapshot();
  std::size_t entries = 0;
  for (const auto& [w, l] : stepped) entries += w.size() + l.size();
  ASSERT_GT(entries, 40u) << "a layout where enemies see and hear each other";

  // Every list emptied, then the full walks, outside any physics step, in the same positions.
  for (EnemyParts& e : enemies_) {
    e.enemy->EnemyWatchers.Clear();
    e.enemy->EnemyListeners.Clear();
  }
  for (EnemyParts& e : enemies_) {
    e.enemy->UpdateWatchers.Execute();
    e.enemy->UpdateListeners.Execute();
  }
  EXPECT_EQ(Snapshot(), stepped);

  // And the other way round: enemies moved far apart by hand, the next step's walks take everyone off
  // the lists of those now out of reach, though the near-only walk never tests them.
  for (std::size_t i = 0; i < enemies_.size(); ++i)
    enemies_[i].root->transform().SetPosition({200.f * static_cast<float>(i), 0.f, 0.f});
  Frames(2);
  for (const auto& [w, l] : Snapshot()) {
    EXPECT_TRUE(w.empty());
    EXPECT_TRUE(l.empty());
  }
}

TEST_F(StepPerceptionTest, EntriesMadeByOthersAreCorrectedToo) {
  EnemyParts a = MakeEnemy(EnemySpec("A"));
  EnemyParts far = MakeEnemy(EnemySpec("Far").At(Vec3(0.f, 0.f, 80.f)));
  // An entry made before A joins the system, and one made by hand while it is in.
  a.enemy->EnemyListeners.Add(engine::Ref<CEnemy>(far.enemy));
  Frames(1);
  a.enemy->EnemyWatchers.Add(engine::Ref<CEnemy>(far.enemy));
  Frames(2);
  EXPECT_TRUE(a.enemy->EnemyWatchers.Empty()) << "Far cannot see A: its walk took the entry off";
  EXPECT_TRUE(a.enemy->EnemyListeners.Empty());
}

TEST_F(StepPerceptionTest, AnEnemyDestroyedByAListNotificationDuringAWalkIsNotTouchedAfterwards) {
  EnemyParts a = MakeEnemy(EnemySpec("A"));
  EnemyParts b = MakeEnemy(EnemySpec("B").At(Vec3(0.f, 0.f, 4.f)).Yaw(180.f));
  EnemyParts c = MakeEnemy(EnemySpec("C").At(Vec3(1.f, 0.f, 4.f)).Yaw(180.f));
  engine::Ref<engine::SceneObject> doomed(c.root);
  auto destroyOnFirstEntry = a.enemy->EnemyWatchers.ObserveAdd().Subscribe([&](const auto&) {
    if (engine::SceneObject* o = doomed.Get()) engine::Engine::DestroyNow(*o);
  });
  Frames(3);
  EXPECT_FALSE(doomed);
  EXPECT_TRUE(a.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(b.enemy)));
  for (const auto& r : b.enemy->EnemyWatchers) EXPECT_TRUE(r) << "no entry of the destroyed enemy";
}

}  // namespace
}  // namespace gametest
