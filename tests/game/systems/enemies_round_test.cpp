// The enemies in the real game: a round of the training level (two sentries and the hero), headless,
// with the shipped content and every system, through the same requests the hero's grab makes.
#include <gtest/gtest.h>

#include <vector>

#include "game/app_managers/m_data.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "tests/game/gameplay/hero_game.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::CEnemy;
using game::EnemyState;

class EnemiesInARound : public HeroGame {
 protected:
  CEnemy& Sentry(const char* name) { return *Find(name).GetComponent<CEnemy>(); }
  // Turns `watcher` to face `target` and lets a physics step or two pass, so that its walk finds it.
  void Face(CEnemy& watcher, const CEnemy& target) {
    Vec3 to = target.transform().position() - watcher.transform().position();
    to.y = 0.f;
    watcher.transform().SetRotation(engine::math::LookRotation(glm::normalize(to)));
    Frames(3);
  }
};

TEST_F(EnemiesInARound, AGrabOfAWatchedSentryMakesTheWatcherShootThreeTimesAndTheRoundIsLostOnce) {
  CEnemy& a = Sentry("SentryA");
  CEnemy& b = Sentry("SentryB");
  Face(b, a);
  ASSERT_TRUE(a.EnemyWatchers.Contains(engine::Ref<CEnemy>(&b)));
  std::vector<Vec3> shots;
  std::vector<bool> finished;
  int lost = 0, won = 0;
  engine::SubscriptionBag bag;
  bag += b.Weapon()->Shoot.Subscribe([&](const Vec3& at) { shots.push_back(at); });
  bag += game_->OnRoundFinished.Subscribe([&](const bool& victory) { finished.push_back(victory); });
  bag += game_->LoseConditionReached.Subscribe([&] { ++lost; });
  bag += game_->WinConditionReached.Subscribe([&] { ++won; });

  a.Die.Execute();  // what the hero's grab sends
  EXPECT_EQ(b.State, EnemyState::Fire);
  ASSERT_TRUE(b.Alert());
  EXPECT_TRUE(b.Alert()->activeSelf());
  ASSERT_TRUE(RunUntil([&] { return hero()->IsDied.Value(); }, 3.0)) << "a bullet reached the hero";
  Seconds(2.0);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(lost, 1) << "the first bullet kills; the hero is dead for the others";
  EXPECT_EQ(won, 0);
  EXPECT_EQ(finished, std::vector<bool>{false});
}

TEST_F(EnemiesInARound, TheLastDeathWinsTheRoundOnceAndAdvancesTheLevel) {
  CEnemy& a = Sentry("SentryA");
  CEnemy& b = Sentry("SentryB");
  game::MData& data = *corvane::Managers::Resolve<game::MData>();
  const int level = data.Level.Value();
  std::vector<bool> finished;
  int won = 0;
  engine::SubscriptionBag bag;
  bag += game_->OnRoundFinished.Subscribe([&](const bool& victory) { finished.push_back(victory); });
  bag += game_->WinConditionReached.Subscribe([&] { ++won; });
  // Neither sentry watches the other: turned back to back.
  Vec3 apart = a.transform().position() - b.transform().position();
  apart.y = 0.f;
  a.transform().SetRotation(engine::math::LookRotation(glm::normalize(apart)));
  b.transform().SetRotation(engine::math::LookRotation(-glm::normalize(apart)));
  Frames(3);
  a.Die.Execute();
  Seconds(0.5);
  EXPECT_EQ(won, 0);
  EXPECT_NE(b.State, EnemyState::Fire);
  b.Die.Execute();
  Seconds(1.5);
  EXPECT_GE(won, 1) << "reported (once per collection of the level's enemies)";
  EXPECT_EQ(finished, std::vector<bool>{true}) << "the round takes only the first report";
  EXPECT_EQ(data.Level.Value(), level + 1);
  EXPECT_FALSE(hero()->IsDied.Value());
}

}  // namespace
}  // namespace gametest
