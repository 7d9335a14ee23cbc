// When no level can be built (a level list that gives no level for the progress, a level the checks
// refuse), the game says why in one error line and the player is left in a working menu: the fade lifts,
// the main window shows, and play tries again instead of opening an empty round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_core/main_menu_state.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/configs/core_config.hpp"
#include "game/configs/levels_config.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "tests/game/support/scripted_game_test.hpp"
#include "tests/game/support/scripted_play.hpp"

namespace gametest {
namespace {

using engine::LogLevel;

class LevelRefusal : public ScriptedGameTest {
 protected:
  static float FadeAlpha() {
    auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
    return ui && ui->FadeCanvasGroup() ? ui->FadeCanvasGroup()->alpha() : -1.f;
  }
  static bool Showing(const corvane::UIEntity* window) { return window && window->gameObject().activeInHierarchy(); }
  static bool MainWindowShowing() { return Showing(corvane::UIM::ResolveUIEntity<game::UIWMain>()); }
  static bool GameplayShowing() { return Showing(corvane::UIM::ResolveUIEntity<game::UIWGameplay>()); }
  bool ErrorContaining(const std::string& text) const {
    for (const std::string& line : log_.Lines(LogLevel::Error))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

// The list holds only the training level and loops an interval that leaves it: once Training is won the
// progress (1) names no level. The way back to the menu fails to build one; the screen must not stay
// black.
TEST_F(LevelRefusal, ABadLevelIndexAfterAWinLiftsTheRoundEndFadeAndShowsTheMenu) {
  ASSERT_TRUE(play_->RunUntil([] { return game::AtMainMenu(); }, 30.0));
  game::LevelsConfig& levels = *corvane::Managers::Resolve<game::MConfig>()->Levels();
  levels.Levels.resize(1);
  levels.WhenAllLevelsCompletedChoose = game::OnAllCompletedChoose::LoopInterval;
  levels.Interval = {2, 4};
  ASSERT_EQ(play_->StartLevel(0), "");
  const PlayReport won = play_->Play({JumpTo("PerchLow"), Grab("SentryB"), Grab("SentryA")});
  ASSERT_EQ(won.outcomes, std::vector<bool>{true}) << won.Describe();
  ASSERT_EQ(corvane::Managers::Resolve<game::MData>()->Level.Value(), 1);

  log_.Clear();
  ASSERT_EQ(play_->TapContinue(), "");
  app_->engine().RunFor(3.0);
  EXPECT_TRUE(ErrorContaining("no level for progress 1: Interval (2, 4) of LoopInterval leaves the level list of 1"))
      << "the reason is reported";
  EXPECT_EQ(FadeAlpha(), 0.f) << "the fade lifted";
  EXPECT_TRUE(MainWindowShowing());
}

// A level the checks refuse (here: a rope too short to reach any perch) is reported line by line, and
// play keeps the player in the menu, reporting it again, instead of starting a round without a level.
TEST_F(LevelRefusal, ARefusedLevelKeepsTheMenuAndPlayTriesAgain) {
  ASSERT_TRUE(play_->RunUntil([] { return game::AtMainMenu(); }, 30.0));
  corvane::Managers::Resolve<game::MConfig>()->Core()->hookMaxLength = 2.f;
  game::MWorld& world = *corvane::Managers::Resolve<game::MWorld>();
  log_.Clear();
  engine::Task<> load = world.LoadLevel();
  ASSERT_TRUE(play_->RunUntil([&] { return load.IsCompleted(); }, 5.0));
  const std::string line =
      "<b>[MWorld]:</b> Level levels/training.prefab.json refused: Training/Perches/PerchLow: no rope shot reaches the "
      "perch from the start or a perch reached from it (the aim reaches 2 m from the camera, 6 m behind the hero; "
      "each perch in plain sight)";
  EXPECT_TRUE(log_.Contains(LogLevel::Error, line)) << (log_.Lines(LogLevel::Error).empty() ? "" : log_.Lines(LogLevel::Error).front());
  EXPECT_FALSE(world.CurrentLevel.Value());

  log_.Clear();
  ASSERT_EQ(play_->TapPlay(), "");
  app_->engine().RunFor(3.0);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, line)) << "play built the level again and it was refused again";
  EXPECT_FALSE(GameplayShowing()) << "no round without a level";
  EXPECT_TRUE(MainWindowShowing());
  EXPECT_EQ(FadeAlpha(), 0.f);
  EXPECT_EQ(play_->TapPlay(), "") << "the play button is back";
}

}  // namespace
}  // namespace gametest
