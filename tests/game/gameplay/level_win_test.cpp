// Every level can be won by stealth: a scripted order of jumps and grabs, played on the real game
// through pointer events from its main menu, wins the round once and no gun ever fires at the hero.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "tests/game/support/scripted_game_test.hpp"
#include "tests/game/support/scripted_play.hpp"

namespace gametest {
namespace {

class LevelWin : public ScriptedGameTest {
 protected:
  // Plays `steps` on the level of progress `index` and checks the stealthy win.
  void ExpectStealthWin(int index, const std::vector<PlayStep>& steps) {
    const std::string start = play_->StartLevel(index);
    ASSERT_EQ(start, "");
    const PlayReport report = play_->Play(steps);
    SCOPED_TRACE(report.Describe());
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.outcomes, std::vector<bool>{true}) << "won, once";
    EXPECT_EQ(report.shots, 0) << "no gun fired at the hero";
    EXPECT_TRUE(report.seenDeaths.empty()) << "no death in a living guard's sight";
    EXPECT_TRUE(log_.Lines(engine::LogLevel::Error).empty()) << log_.Lines(engine::LogLevel::Error).front();
  }

  // The guard walks between x = fromX and x = toX (a stretch of its beat the hero has a clear shot at).
  std::function<bool()> Passing(const std::string& guard, float fromX, float toX) const {
    return [this, guard, fromX, toX] {
      engine::SceneObject* g = play_->Find(guard);
      const float x = g ? g->transform().position().x : 1e9f;
      return x > fromX && x < toX;
    };
  }
};

TEST_F(LevelWin, Training) {
  ExpectStealthWin(0, {JumpTo("PerchLow"), Grab("SentryB"), Grab("SentryA")});
}

// SentryNorth watches SentrySouth: the watcher goes first.
TEST_F(LevelWin, Courtyard) {
  ExpectStealthWin(1, {JumpTo("PerchNW"), Grab("SentryNorth"), JumpTo("PerchNE"), Grab("SentrySouth"), Grab("SentryEast")});
}

// The same level in the wrong order: SentrySouth dies in SentryNorth's sight, which fires at the hero and
// the round is lost. The order above is the level's lesson, and the script's report tells the two apart.
TEST_F(LevelWin, CourtyardInTheWrongOrderIsSeenAndLost) {
  ASSERT_EQ(play_->StartLevel(1), "");
  const PlayReport report = play_->Play({JumpTo("PerchNW"), JumpTo("PerchNE"), Grab("SentrySouth")});
  EXPECT_EQ(report.failure, "");
  SCOPED_TRACE(report.Describe());
  EXPECT_EQ(report.seenDeaths, std::vector<std::string>{"SentrySouth"});
  EXPECT_EQ(report.shots, 3) << "the watcher's three shots";
  EXPECT_EQ(report.outcomes, std::vector<bool>{false});
}

// The loft sentry watches the aisle sentry; the tall stack hides the aisle from the patroller's beat.
TEST_F(LevelWin, Warehouse) {
  ExpectStealthWin(2, {JumpTo("BeamA2"), Grab("SentryLoft"), JumpTo("BeamA3"), Grab("SentryAisle"),
                       WaitUntil("the patroller reaches the east end", play_->Near("Patroller", "Patroller_P2", 2.f), 20.0),
                       Grab("Patroller")});
}

// The low wall splits the hall: north of it one sentry watches the other; south of it the sentry
// watches the patroller, which sees it only while walking towards it.
TEST_F(LevelWin, Colonnade) {
  ExpectStealthWin(3, {JumpTo("Pillar10Top"), JumpTo("Pillar20Top"), JumpTo("Pillar31Top"), Grab("SentryNorthEast"),
                       JumpTo("Pillar11Top"), JumpTo("Pillar01Top"), Grab("SentryNorthWest"), JumpTo("Pillar00Top"),
                       WaitUntil("the patroller has its back to the south sentry", play_->Unseen("SentrySouth"), 20.0),
                       Grab("SentrySouth"),
                       WaitUntil("the patroller walks towards the hero", Passing("Patroller", -5.f, -1.f), 20.0),
                       Grab("Patroller")});
}

// The patrols cross the open yard: each sentry that watches a patrol goes before it, and a patroller is
// taken as it passes close by.
TEST_F(LevelWin, Yard) {
  ExpectStealthWin(4, {WaitUntil("no one sees the south sentry", play_->Unseen("SentrySouth"), 20.0), Grab("SentrySouth"),
                       WaitUntil("the south patroller passes the middle", Passing("PatrollerSouth", -3.f, 3.f), 20.0),
                       Grab("PatrollerSouth"), Grab("SentryWest"), JumpTo("ShedWestA"), JumpTo("ShedWestB"),
                       JumpTo("LampTop2"), Grab("SentryNorth"),
                       WaitUntil("the north patroller turns at its west end",
                                 play_->Near("PatrollerNorth", "PatrollerNorth_P1", 1.5f), 20.0),
                       Grab("PatrollerNorth"), JumpTo("TowerTop"), Grab("SentryEast")});
}

// Room by room: in the west room the north sentry watches its room-mate; the east sentry looks through
// the doorway at the middle sentry, so it goes before it; the patroller last.
TEST_F(LevelWin, Barracks) {
  ExpectStealthWin(5, {Grab("SentryWestNorth"), JumpTo("PerchWestB"), Grab("SentryWestSouth"), JumpTo("PerchMiddleA"),
                       JumpTo("PerchEastA"), Grab("SentryEast"), JumpTo("PerchEastB"), JumpTo("PerchMiddleB"),
                       Grab("SentryMiddle"), Grab("Patroller")});
}

}  // namespace
}  // namespace gametest
