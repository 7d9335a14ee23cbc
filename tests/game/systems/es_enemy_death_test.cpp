/*
 * Follows an enemy's death from the Die command outwards: to its own gun, body and state, to the
 * enemies that saw or heard it, and to the victory report. The alarm tests rely on perception
 * having filled the victim's watcher and listener lists beforehand. The victory tests turn on
 * timing: writing LevelLoaded starts a delayed collection of the enemies, and from then on a
 * change of a collected enemy's IsDie can report the win.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/systems/es_enemy.hpp"
#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::CEnemy;
using game::EnemyState;
using game::ESEnemy;

class EnemyDeathTest : public EnemyWorldTest {};

TEST_F(EnemyDeathTest, DeathDropsTheGunIntoTheLevelStopsCocoonsAndRagdollsTheBody) {
  EnemyParts e = MakeEnemy(EnemySpec("Victim").At(Vec3(2.f, 0.f, 3.f)).Yaw(90.f));
  Frames(2);
  ASSERT_TRUE(e.hips->isKinematic());
  // Taken before the death, because the gun then changes parent and must keep its world position.
  const Vec3 gunAt = e.weapon->transform().position();
  ASSERT_GT(e.weapon->LineRenderer()->positionCount(), 0) << "the laser is on while the owner lives";

  // No frame runs between this command and the checks down to the ragdoll's, so all of those
  // effects must happen inside the call itself.
  e.enemy->Die.Execute();

  EXPECT_TRUE(e.weapon->IsDisable.Value());
  EXPECT_EQ(e.weapon->transform().parent(), &levelRoot_->transform()) << "the gun stays in the level";
  EXPECT_NEAR(glm::length(e.weapon->transform().position() - gunAt), 0.f, 1e-5f) << "where it was";
  EXPECT_FALSE(e.weapon->Rb()->isKinematic()) << "it falls";
  EXPECT_EQ(e.weapon->LineRenderer()->positionCount(), 0);
  EXPECT_TRUE(e.enemy->IsDie.Value());
  EXPECT_EQ(e.enemy->State, EnemyState::None);
  EXPECT_TRUE(e.cocoon->activeSelf());
  EXPECT_FALSE(e.animator->enabled());
  EXPECT_TRUE(e.enemy->Ragdoll()->RagdollIsEnabled.Value());
  EXPECT_FALSE(e.hips->isKinematic());
  EXPECT_FALSE(e.head->isKinematic());

  // "_Blend" of the body's own material runs from 0 to 0.8 over half a second; the shared one is untouched.
  Seconds(0.25);
  // Only the open range is checked at 0.25 s, so the test does not depend on the curve of the
  // blend. The next wait brings the total to 0.55 s, just past the half second.
  const float halfway = e.body->material()->GetFloat("_Blend");
  EXPECT_GT(halfway, 0.f);
  EXPECT_LT(halfway, 0.8f);
  Seconds(0.3);
  EXPECT_FLOAT_EQ(e.body->material()->GetFloat("_Blend"), 0.8f);
  EXPECT_FLOAT_EQ(bodyMaterial_->GetFloat("_Blend"), 0.f);
  // The laser stays dark.
  Frames(3);
  EXPECT_EQ(e.weapon->LineRenderer()->positionCount(), 0);
}

TEST_F(EnemyDeathTest, WatchersFireFirstThenListenersGoToTheSpotAndOneThatAlsoHeardItKeepsFiring) {
  // A sees and hears the victim, B only hears it (it faces away), C neither (far off).
  EnemyParts victim = MakeEnemy(EnemySpec("Victim").At(Vec3(0.f, 0.f, 5.f)));
  // A faces +z with the victim 5 m ahead. B stands 9 m from the victim and faces -z, so it can
  // hear but not see it. C is 45 m away.
  EnemyParts a = MakeEnemy(EnemySpec("A").At(Vec3(0.f, 0.f, 0.f)));
  EnemyParts b = MakeEnemy(EnemySpec("B").At(Vec3(0.f, 0.f, -4.f)).Yaw(180.f));
  EnemyParts c = MakeEnemy(EnemySpec("C").At(Vec3(0.f, 0.f, 50.f)).With(Config(30.f, 10.f, 1.f, 3.f, 5.f)));
  MakeHero({0.f, 3.f, -10.f});
  Frames(3);  // registered, and perceiving in their first waits
  ASSERT_EQ(a.enemy->State, EnemyState::Wait);
  // These are preconditions: the death alarm goes to whoever is in the victim's lists, so a wrong
  // list here would make the order checked below meaningless.
  ASSERT_TRUE(victim.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(a.enemy)));
  ASSERT_FALSE(victim.enemy->EnemyWatchers.Contains(engine::Ref<CEnemy>(b.enemy)));
  ASSERT_TRUE(victim.enemy->EnemyListeners.Contains(engine::Ref<CEnemy>(b.enemy)));

  std::vector<std::string> order;
  std::vector<Vec3> alertSpots;
  auto s1 = a.enemy->SetFireState.Subscribe([&] { order.push_back("A fire"); });
  auto s2 = a.enemy->SetAlertState.Subscribe([&](const Vec3& p) {
    order.push_back("A alert");
    alertSpots.push_back(p);
  });
  auto s3 = b.enemy->SetFireState.Subscribe([&] { order.push_back("B fire"); });
  auto s4 = b.enemy->SetAlertState.Subscribe([&](const Vec3& p) {
    order.push_back("B alert");
    alertSpots.push_back(p);
  });
  auto s5 = c.enemy->SetAlertState.Subscribe([&](const Vec3&) { order.push_back("C alert"); });
  const Vec3 spot = victim.root->transform().position();
  victim.enemy->Die.Execute();

  // A is in both lists and so receives both commands, the fire order first. The subscriptions
  // record commands as they are sent, even one that the receiver's state then ignores.
  EXPECT_EQ(order, (std::vector<std::string>{"A fire", "A alert", "B alert"}));
  for (const Vec3& p : alertSpots) EXPECT_NEAR(glm::length(p - spot), 0.f, 1e-5f);
  EXPECT_EQ(a.enemy->State, EnemyState::Fire) << "the alert after the fire order is ignored";
  EXPECT_TRUE(a.alert->activeSelf());
  EXPECT_EQ(b.enemy->State, EnemyState::Alert);
  EXPECT_TRUE(b.alert->activeSelf());
  EXPECT_EQ(c.enemy->State, EnemyState::Wait);
}

TEST_F(EnemyDeathTest, ASecondDieRepeatsTheWholeDeathAlarmIncluded) {
  EnemyParts victim = MakeEnemy(EnemySpec("Victim").At(Vec3(0.f, 0.f, 5.f)));
  EnemyParts a = MakeEnemy(EnemySpec("A"));
  MakeHero({0.f, 3.f, -10.f});
  Frames(3);
  int deaths = 0;
  int fireOrders = 0;
  auto d = victim.enemy->OnDie.Subscribe([&] { ++deaths; });
  auto f = a.enemy->SetFireState.Subscribe([&] { ++fireOrders; });
  victim.enemy->Die.Execute();
  // The second command follows with no frame between, so A is already in Fire when its second
  // order arrives. The counters therefore count commands, not changes of state.
  victim.enemy->Die.Execute();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(fireOrders, 2);
  EXPECT_TRUE(victim.enemy->IsDie.Value());
  EXPECT_EQ(victim.enemy->State, EnemyState::None);
}

// The victory report, counted where MGame hears it.
class VictoryTest : public EnemyWorldTest {
 protected:
  // The hook also ran on LevelLoaded's value at the system's start: that collection (of nobody) is let
  // pass first, so that each test controls its own.
  void SetUp() override {
    EnemyWorldTest::SetUp();
    // Counting starts before the wait, so a false report from that first, empty collection would
    // show up in the tests as an extra win.
    counting_ = game_->WinConditionReached.Subscribe([this] { ++wins_; });
    Seconds(ESEnemy::VICTORY_COLLECT_DELAY + 0.1);
  }
  int wins_ = 0;
  engine::Disposable counting_;
};

TEST_F(VictoryTest, TheLastDeathWinsOnceAndNoOtherDeathDoes) {
  std::vector<EnemyParts> enemies;
  for (int i = 0; i < 3; ++i)
    enemies.push_back(MakeEnemy(EnemySpec("E" + std::to_string(i)).At(Vec3(20.f * i, 0.f, 0.f)).PerceptionOnly()));
  Frames(1);
  world_->LevelLoaded = true;
  Seconds(0.9);
  // This death falls 0.9 s after the level loads, before the collection at one second, so it must
  // be picked up from the enemy's current value. With one of three dead, collecting reports
  // nothing.
  enemies[0].enemy->Die.Execute();
  Seconds(0.2);  // collected now
  EXPECT_EQ(wins_, 0);
  enemies[1].enemy->Die.Execute();
  EXPECT_EQ(wins_, 0);
  enemies[2].enemy->Die.Execute();
  EXPECT_EQ(wins_, 1);
  enemies[2].enemy->Die.Execute();
  EXPECT_EQ(wins_, 1) << "IsDie is already true: no new value";
}

TEST_F(VictoryTest, EveryEnemyAlreadyDeadAtCollectionReportsAtOnceAndAnEmptyLevelNever) {
  world_->LevelLoaded = true;
  Seconds(1.5);
  EXPECT_EQ(wins_, 0) << "no enemies, no victory";
  // Writing false starts a collection too. The wait lets it finish while the level is still empty;
  // otherwise it could take in the enemy made next and add a second report.
  world_->LevelLoaded = false;
  Seconds(1.5);

  EnemyParts only = MakeEnemy(EnemySpec("Only").PerceptionOnly());
  Frames(1);
  // The enemy dies before anything has subscribed to it, so the win can come only from the value
  // it holds at collection, between 0.9 and 1.05 s after loading.
  only.enemy->Die.Execute();
  world_->LevelLoaded = true;
  Seconds(0.9);
  EXPECT_EQ(wins_, 0) << "collection waits one second";
  Seconds(0.15);
  EXPECT_EQ(wins_, 1) << "a dead enemy's current value is delivered at subscription";
}

TEST_F(VictoryTest, AnEnemyThatLeftTheSystemTakesItsVictorySubscriptionWithIt) {
  EnemyParts a = MakeEnemy(EnemySpec("A").PerceptionOnly());
  EnemyParts b = MakeEnemy(EnemySpec("B").At(Vec3(30.f, 0.f, 0.f)).PerceptionOnly());
  Frames(1);
  world_->LevelLoaded = true;
  Seconds(1.1);
  // Disabling comes after the collection at one second, so B has already been collected when it
  // leaves. The frame that follows lets the system process its departure.
  b.enemy->Disable();
  Frames(1);
  b.enemy->IsDie = true;
  // B's flag alone brought no win while A lived. This write makes A's subscription look at both
  // enemies, and B still counts although it has left the system.
  a.enemy->IsDie = true;
  EXPECT_EQ(wins_, 1) << "A's subscription checks both, and both are dead";
  a.enemy->IsDie = false;
  b.enemy->IsDie = false;
  b.enemy->IsDie = true;
  EXPECT_EQ(wins_, 1) << "B's own subscription ended when it left";
}

TEST_F(VictoryTest, TwoCollectionsReportTwiceAndTheRoundEndsOnce) {
  EnemyParts a = MakeEnemy(EnemySpec("A").PerceptionOnly());
  EnemyParts b = MakeEnemy(EnemySpec("B").At(Vec3(30.f, 0.f, 0.f)).PerceptionOnly());
  Frames(1);
  std::vector<bool> finished;
  auto f = game_->OnRoundFinished.Subscribe([&](const bool& victory) { finished.push_back(victory); });
  // The round has to be listening before the deaths, since the reports are sent while Die
  // executes.
  game_->BindWin();
  game_->BindLose();
  world_->LevelLoaded = true;   // the level is built
  Frames(2);
  world_->LevelLoaded = false;  // the round starts
  // Both writes of LevelLoaded, two frames apart, have had their second by now. Each enemy is thus
  // subscribed twice, and the last death is reported once by each collection.
  Seconds(1.2);
  a.enemy->Die.Execute();
  b.enemy->Die.Execute();
  EXPECT_EQ(wins_, 2) << "one report per collection";
  Seconds(game::MGame::VICTORY_PAUSE + 0.1);
  EXPECT_EQ(finished, std::vector<bool>{true}) << "the round takes only the first";
}

}  // namespace
}  // namespace gametest
