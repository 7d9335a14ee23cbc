#include "game/app_core/game_screens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/configs/app_parameters.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;

class GameScreensTest : public ServicesTest {
 protected:
  GameScreensTest() : previousSwitch_(game::AppParameters::LoadLevelInMenu()) {
    game::AppParameters::SetLoadLevelInMenu(true);
  }
  ~GameScreensTest() override { game::AppParameters::SetLoadLevelInMenu(previousSwitch_); }

  std::vector<std::string> TimeOutLines() {
    std::vector<std::string> out;
    for (const std::string& line : log().Lines(LogLevel::Error))
      if (line.rfind("[ManagersContainer]: Awaiting for ", 0) == 0) out.push_back(line);
    return out;
  }

 private:
  bool previousSwitch_;
};

// With MConfig missing, MWorld registers only after its wait for MConfig has timed out, and MGame after
// MWorld: later than thirty seconds after the screens began to wait. The screens' hooks still reach
// MGame, and the only time-out reported is the one for the manager that is missing.
TEST_F(GameScreensTest, WithMConfigMissingTheRoundIsWiredWhenMGameRegistersLate) {
  Make<game::GameScreens>("AppCore");
  Frames(1);
  MakeData();
  Make<game::MConfig>("MConfig");  // no configuration assets: it aborts its registration
  MakeWorld();
  Frames(1);
  game::MGame& game = Make<game::MGame>("MGame");
  engine().RunFor(corvane::ManagersContainer::DEFAULT_TIMEOUT + 1.0);
  ASSERT_EQ(corvane::Managers::Resolve<game::MGame>(), &game);
  EXPECT_EQ(TimeOutLines(), (std::vector<std::string>{"[ManagersContainer]: Awaiting for game::MConfig Manager timed out!"}));
  std::size_t traces = 0;
  for (const std::string& line : log().Lines(LogLevel::Error)) traces += line.rfind("StackTrace: ", 0) == 0;
  EXPECT_EQ(traces, 1u);

  // Wired: the start-up switch says the level waits behind the menu, so launching builds none and
  // completes at once, and the gameplay window has its opener.
  log().Clear();
  engine::Task<> launch = game.LaunchRound();
  EXPECT_TRUE(launch.IsCompleted());
  EXPECT_FALSE(launch.IsFaulted());
  EXPECT_FALSE(log().Contains(LogLevel::Warning, "<b>[MGame]:</b> No gameplay window is wired to open"));
}

}  // namespace
}  // namespace gametest
