// Every level can be won by stealth: a scripted order of jumps and grabs, played on the real game
// through pointer events from its main menu, wins the round once and no gun ever fires at the hero.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/input.hpp"
#include "game/app_core/game_app.hpp"
#include "tests/game/support/scripted_play.hpp"

namespace gametest {
namespace {

class LevelWin : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    engine::Input::Reset();
    game::GameOptions o;
    o.headless = true;
    o.dataDir = "memory";
    o.seed = 5;
    app_ = std::make_unique<game::GameApp>(o);
    play_ = std::make_unique<ScriptedPlay>(*app_);
  }
  void TearDown() override {
    play_.reset();
    app_.reset();
  }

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

  engine::LogCapture log_;
  std::unique_ptr<game::GameApp> app_;
  std::unique_ptr<ScriptedPlay> play_;
};

TEST_F(LevelWin, Training) {
  ExpectStealthWin(0, {JumpTo("PerchLow"), Grab("SentryB"), Grab("SentryA")});
}

// SentryNorth watches SentrySouth: the watcher goes first.
TEST_F(LevelWin, Courtyard) {
  ExpectStealthWin(1, {JumpTo("PerchNW"), Grab("SentryNorth"), JumpTo("PerchNE"), Grab("SentrySouth"), Grab("SentryEast")});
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
