// Every level can be won by stealth: a scripted order of jumps and grabs, played on the real game
// through pointer events from its main menu, wins the round once and no gun ever fires at the hero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "tests/game/support/level_play_test.hpp"
#include "tests/game/support/scripted_play.hpp"

namespace gametest {
namespace {

class LevelWin : public LevelPlayTest {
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
};

TEST_F(LevelWin, Training) {
  ExpectStealthWin(0, {JumpTo("PerchLow"), Grab("SentryB"), Grab("SentryA")});
}

}  // namespace
}  // namespace gametest
