// The bot's reading of a death before it happens (who would see it, who would hear it) against what the
// game's alarm then does: the guards it calls watchers open fire, those it calls listeners only come
// running, the others stay calm. And a walker that is not looking now but walks into view is caught by
// the cautious judgement, not by the guess of where it most likely is.
#include "game/autoplay/kill_exposure.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::EnemyState;

class KillExposureTest : public EnemyWorldTest {
 protected:
  std::vector<game::GuardView> Views() {
    std::vector<game::GuardView> views;
    for (game::CEnemy* e : levelRoot_->GetComponentsInChildren<game::CEnemy>()) views.emplace_back(*e);
    return views;
  }
  static std::size_t IndexOf(const std::vector<game::GuardView>& views, const game::CEnemy* enemy) {
    for (std::size_t i = 0; i < views.size(); ++i)
      if (views[i].enemy() == enemy) return i;
    return views.size();
  }
};

TEST_F(KillExposureTest, TheJudgementMatchesTheAlarmTheDeathRaises) {
  // One watcher facing +z at the origin of its own patch, a victim placed around it; hearing 6 m, sight
  // 10 m in a 30-degree cone.
  struct Case {
    const char* what;
    Vec3 victim;
    bool wall;
    bool seen, heard;
  };
  const std::vector<Case> cases = {
      {"ahead and near", {0.f, 0.f, 5.f}, false, true, true},
      {"ahead beyond hearing", {0.f, 0.f, 8.f}, false, true, false},
      {"near behind", {0.f, 0.f, -5.f}, false, false, true},
      {"ahead behind a wall", {0.f, 0.f, 5.f}, true, false, true},
      {"far behind", {0.f, 0.f, -8.f}, false, false, false},
  };
  std::vector<EnemyParts> watchers, victims;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Vec3 patch(40.f * static_cast<float>(i) - 80.f, 0.f, 0.f);
    const auto config = Config(30.f, 10.f, 1.f, 3.f, 6.f);
    watchers.push_back(MakeEnemy(EnemySpec("Watcher" + std::to_string(i)).At(patch).With(config)));
    victims.push_back(MakeEnemy(EnemySpec("Victim" + std::to_string(i)).At(patch + cases[i].victim).Yaw(180.f).With(config)));
    if (cases[i].wall) Wall(patch + Vec3(0.f, 1.5f, 2.5f), {4.f, 3.f, 0.3f});
  }
  MakeHero({0.f, 3.f, -20.f});
  Frames(3);  // registered, and perceiving in their first waits
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::vector<game::GuardView> views = Views();
    const std::size_t victim = IndexOf(views, victims[i].enemy), watcher = IndexOf(views, watchers[i].enemy);
    ASSERT_LT(victim, views.size());
    for (game::Caution caution : {game::Caution::Likely, game::Caution::Cautious}) {
      const game::Exposure e = game::ExposureOf(views, victim, 0.5f, caution);
      EXPECT_EQ(e.seen(), cases[i].seen);
      EXPECT_EQ(e.seenBy, cases[i].seen ? std::vector<std::size_t>{watcher} : std::vector<std::size_t>{});
      EXPECT_EQ(e.heardBy, cases[i].heard ? std::vector<std::size_t>{watcher} : std::vector<std::size_t>{});
    }
    victims[i].enemy->Die.Execute();
    const EnemyState expected = cases[i].seen ? EnemyState::Fire : cases[i].heard ? EnemyState::Alert : EnemyState::Wait;
    EXPECT_EQ(watchers[i].enemy->State, expected);
  }
}

TEST_F(KillExposureTest, AWalkerHeadingIntoViewIsCaughtOnlyByTheCautiousJudgement) {
  Wall({0.f, 1.5f, -30.f}, {1.f, 3.f, 1.f});  // something for the navigation mesh to go round
  BuildNavigation();
  // The walker starts facing away (+x) and heads for a point from which, turned toward its next
  // point, it faces the victim at close range.
  game::PatrolData route;
  route.isPatrol = true;
  route.points = {{engine::Ref<engine::Transform>(&Point({4.f, 0.f, 0.f})), 0.5f},
                  {engine::Ref<engine::Transform>(&Point({4.f, 0.f, 12.f})), 0.5f}};
  const auto config = Config(60.f, 10.f, 1.f, 3.f, 2.f);
  EnemyParts walker = MakeEnemy(EnemySpec("Walker").At({-2.f, 0.f, 0.f}).Yaw(90.f).With(config).Route(route));
  EnemyParts victim = MakeEnemy(EnemySpec("Victim").At({5.5f, 0.f, 7.f}).With(config).PerceptionOnly());
  MakeHero({0.f, 3.f, -20.f});
  Seconds(2.3);  // the first wait is over: on its way to the first point (walking through its wait)
  const std::vector<game::GuardView> views = Views();
  const std::size_t v = IndexOf(views, victim.enemy);
  ASSERT_TRUE(views[IndexOf(views, walker.enemy)].walking());
  EXPECT_FALSE(game::ExposureOf(views, v, 0.f, game::Caution::Likely).seen()) << "not looking now";
  EXPECT_TRUE(game::ExposureOf(views, v, 6.f, game::Caution::Cautious).seen()) << "turned at its point";
  // And the game agrees once it has walked there.
  bool watched = false;
  for (double until = engine::Time::time() + 6.0; !watched && engine::Time::time() < until;) {
    Frames(1);
    watched = victim.enemy->EnemyWatchers.Contains(engine::Ref<game::CEnemy>(walker.enemy));
  }
  EXPECT_TRUE(watched);
}

}  // namespace
}  // namespace gametest
