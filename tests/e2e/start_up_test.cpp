#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/preference_store.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_core/app_core.hpp"
#include "game/app_managers/m_world.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

std::string Shell(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  std::array<char, 256> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
  return out;
}

TEST(StartUp, HeadlessStartReachesTheMainMenuInTheDocumentedOrder) {
  engine::Log::SetConsoleEnabled(false);
  engine::LogCapture log;
  ScratchDir data("start");
  int initialisedAt = -1, menuAt = -1;
  {
    GameApp app(HeadlessOptions(data.path()));
    ASSERT_TRUE(RunUntil(app, [&] {
      if (initialisedAt < 0 && AppCore::AppInitialized().Value()) initialisedAt = engine::Time::frameCount();
      return AtMainMenu();
    }, 10.0)) << "the main menu never showed";
    menuAt = engine::Time::frameCount();
    // The fade lifts over one second after the main window opens.
    EXPECT_GE(menuAt - initialisedAt, 55);
    // The level is built behind the menu (the scene's start-up switch).
    auto* world = corvane::Managers::Resolve<MWorld>();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->LevelLoaded.Value());
    EXPECT_TRUE(world->CurrentLevel.Value());
    // The loading screen is gone half a second after start-up completed.
    RunUntil(app, [] { return false; }, 0.6);
    EXPECT_EQ(app.engine().persistentScene().Find("LoadingScreen"), nullptr);
  }
  EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
  std::vector<std::string> sequence;
  for (const std::string& line : log.Lines())
    if (line.rfind("<b>[AppCore]:</b> Start sequence: ", 0) == 0) sequence.push_back(line.substr(34));
  EXPECT_EQ(sequence, (std::vector<std::string>{"preload done", "every manager registered", "every system initialised",
                                                "level built behind the menu", "application initialised",
                                                "main window open", "fade lifted",
                                                "music started, publisher SDK set up"}));

  // Every saved key is in the store, with its encoding (0 integer, 1 float, 2 text).
  std::string rows = Shell("sqlite3 '" + (data.path() / engine::PreferenceStore::kFileName).string() +
                           "' 'SELECT key, type, value FROM preferences ORDER BY key;'");
  for (const char* row : {"GamesPlayed|0|0", "Level|0|0", "LosesInARow|0|0", "Money|0|0", "RoundsPlayed|0|0",
                          "SoundEnabled|0|1", "TutorialCompleted|0|0", "VibrationEnabled|0|1", "WinsInARow|0|0"})
    EXPECT_NE(rows.find(row), std::string::npos) << row << " missing from:\n" << rows;
}

}  // namespace
}  // namespace game::e2e
