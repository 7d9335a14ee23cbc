// Saved progress that later runs find damaged or unwritable: the game still starts and plays, and says
// what it does about it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/preference_store.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "tests/e2e/game_run.hpp"
#include "tests/support/unprivileged_child.hpp"

namespace game::e2e {
namespace {

namespace fs = std::filesystem;

fs::path StoreFile(const fs::path& dataDir) {
  return dataDir / engine::PreferenceStore::kFileName;
}

void WriteStore(const fs::path& dataDir, int level, int money) {
  engine::PreferenceStore store(StoreFile(dataDir));
  store.SetInt("Level", level);
  store.SetInt("Money", money);
  ASSERT_TRUE(store.Save());
}

// The texts of every active label on screen.
std::vector<std::string> ShownTexts(GameApp& app) {
  std::vector<std::string> out;
  for (engine::Scene* scene : {&app.engine().activeScene(), &app.engine().persistentScene()})
    for (engine::Text* text : scene->FindComponents<engine::Text>()) out.push_back(text->text());
  return out;
}

bool Shows(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A hand-edited or damaged store with a level below 0 used to fail every later start. The game reports
// the value, starts from the first level, keeps that, and plays on from it.
TEST(SavedProgress, ALevelBelowZeroIsReportedOnceThenPlayedFromLevelZero) {
  engine::Log::SetConsoleEnabled(false);
  ScratchDir data("negative-level");
  WriteStore(data.path(), -3, 0);
  engine::LogCapture log;
  {
    GameApp app(HeadlessOptions(data.path()));
    ASSERT_TRUE(RunUntil(app, AtMainMenu, 10.0)) << "the main menu never showed";
    auto* saved = corvane::Managers::Resolve<MData>();
    auto* world = corvane::Managers::Resolve<MWorld>();
    auto* game = corvane::Managers::Resolve<MGame>();
    ASSERT_TRUE(saved && world && game);
    EXPECT_EQ(saved->Level.Value(), 0);
    EXPECT_TRUE(world->CurrentLevel.Value());
    EXPECT_TRUE(Shows(ShownTexts(app), "Level 1"));
    EXPECT_EQ(log.Lines(engine::LogLevel::Error),
              std::vector<std::string>{"<b>[MWorld]:</b> level index is less than 0!"});
    EXPECT_EQ(log.Count("<b>[MWorld]:</b> saved level -3 is below 0: starting at level 0"), 1u);
    // Kept at once, before any round.
    EXPECT_EQ(engine::PreferenceStore(StoreFile(data.path())).GetInt("Level"), 0);

    bool started = false;
    engine::Disposable onStart = game->OnRoundStarted.Subscribe([&] { started = true; });
    game->LaunchRound().Forget();
    ASSERT_TRUE(RunUntil(
        app, [&] { return started; }, 3.0))
        << "no round started";
    game->WinConditionReached.Execute();
    ASSERT_TRUE(RunUntil(
        app, [&] { return saved->Level.Value() == 1; }, 3.0));
  }
  EXPECT_EQ(log.Count("<b>[MWorld]:</b> level index is less than 0!"), 1u);
  EXPECT_EQ(engine::PreferenceStore(StoreFile(data.path())).GetInt("Level"), 1);
}

// A data folder that cannot be written (and a store file that cannot either): the menu shows the saved
// progress, the log says once that this run keeps nothing, and the store is left as it was.
TEST(SavedProgress, AReadOnlyDataFolderIsReadAndTheRunKeepsNothing) {
  engine::Log::SetConsoleEnabled(false);
  ScratchDir data("read-only-data");
  WriteStore(data.path(), 5, 999);
  const fs::path file = StoreFile(data.path());
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(data.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  const engine::testing::ChildResult child = engine::testing::RunUnprivileged([&] {
    engine::LogCapture log;
    std::ostringstream report;
    GameApp app(HeadlessOptions(data.path()));
    if (!RunUntil(app, AtMainMenu, 10.0)) return std::string("the main menu never showed");
    const std::vector<std::string> texts = ShownTexts(app);
    report << "shows Level 6: " << Shows(texts, "Level 6") << "; shows 999$: " << Shows(texts, "999$")
           << "\n";
    // A won round changes the saved level in memory only.
    auto* game = corvane::Managers::Resolve<MGame>();
    auto* saved = corvane::Managers::Resolve<MData>();
    if (!game || !saved) return std::string("no MGame or MData");
    bool started = false;
    engine::Disposable onStart = game->OnRoundStarted.Subscribe([&] { started = true; });
    game->LaunchRound().Forget();
    if (!RunUntil(
            app, [&] { return started; }, 3.0))
      return std::string("no round started");
    game->WinConditionReached.Execute();
    RunUntil(
        app, [&] { return saved->Level.Value() == 6; }, 3.0);
    report << "level after the win: " << saved->Level.Value() << "\n";
    for (const std::string& line : log.Lines(engine::LogLevel::Error)) report << line << "\n";
    return report.str();
  });
  fs::permissions(data.path(), fs::perms::all);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  if (!child.skipReason.empty()) GTEST_SKIP() << child.skipReason;

  const std::vector<std::string> lines = child.ReportLines();
  ASSERT_EQ(lines.size(), 3u) << child.report;
  EXPECT_EQ(lines[0], "shows Level 6: 1; shows 999$: 1");
  EXPECT_EQ(lines[1], "level after the win: 6");
  EXPECT_EQ(lines[2],
            "[PreferenceStore]: store file " + file.string() +
                " cannot be written (the file is read-only); its values are read, and this run keeps "
                "nothing");
  engine::PreferenceStore store(file);
  EXPECT_EQ(store.GetInt("Level"), 5);
  EXPECT_EQ(store.GetInt("Money"), 999);
}

}  // namespace
}  // namespace game::e2e
