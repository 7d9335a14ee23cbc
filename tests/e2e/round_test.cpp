#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/operations/operations.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/app_operations/open_main_menu_operation.hpp"
#include "game/level/level_data.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "game/ui/uiw_round_end.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

std::string CurrentLevelName(MWorld& world) {
  LevelData* level = world.CurrentLevel.Value().Get();
  return level ? level->gameObject().GetName() : std::string();
}

bool CurrentWindowIs(const engine::TypeKey& type) {
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  corvane::UIWindow* w = ui ? ui->CurrentWindow().Value().Get() : nullptr;
  return w && &w->GetType() == &type;
}

// A won round, then back to the menu with the next level built behind it (the scene builds levels
// behind the menu): the screen fades, the next level is built, the main window opens as the fade lifts,
// and opening the menu again while that fresh level waits builds nothing.
TEST(Round, AfterAVictoryTheMenuShowsTheNextLevelBuiltBehindAFade) {
  engine::Log::SetConsoleEnabled(false);
  engine::LogCapture log;
  ScratchDir data("round");
  GameApp app(HeadlessOptions(data.path()));
  ASSERT_TRUE(RunUntil(app, AtMainMenu, 10.0));
  auto* game = corvane::Managers::Resolve<MGame>();
  auto* world = corvane::Managers::Resolve<MWorld>();
  auto* saved = corvane::Managers::Resolve<MData>();
  ASSERT_TRUE(game && world && saved);
  const std::string first = CurrentLevelName(*world);

  game->LaunchRound().Forget();
  RunUntil(app, [] { return false; }, 1.0);
  game->WinConditionReached.Execute();
  ASSERT_TRUE(RunUntil(app, [] { return CurrentWindowIs(UIWRoundEnd::StaticType()); }, 3.0));
  EXPECT_EQ(saved->Level.Value(), 1);
  auto* roundEnd = corvane::Managers::Resolve<corvane::UIManager>()->ResolveUIEntity<UIWRoundEnd>();
  ASSERT_NE(roundEnd, nullptr);
  EXPECT_TRUE(roundEnd->victory());

  engine::Task<> back = corvane::Operations::Run<OpenMainMenuOperation>();
  ASSERT_TRUE(RunUntil(app, [&] { return back.IsCompleted(); }, 3.0));
  EXPECT_TRUE(AtMainMenu());
  const std::string next = CurrentLevelName(*world);
  EXPECT_FALSE(next.empty());
  EXPECT_NE(next, first);

  engine::Task<> again = corvane::Operations::Run<OpenMainMenuOperation>();
  ASSERT_TRUE(RunUntil(app, [&] { return again.IsCompleted(); }, 1.0));
  EXPECT_EQ(CurrentLevelName(*world), next) << "a fresh level was waiting: nothing is rebuilt";
  EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
}

// Ready for the player means a tap at once starts the round: the fade no longer swallows it.
TEST(Round, AtTheMainMenuTheFirstTapOnPlayStartsARound) {
  engine::Log::SetConsoleEnabled(false);
  ScratchDir data("first-tap");
  GameApp app(HeadlessOptions(data.path()));
  ASSERT_TRUE(RunUntil(app, AtMainMenu, 10.0));
  auto* main = corvane::UIM::ResolveUIEntity<UIWMain>();
  ASSERT_NE(main, nullptr);
  auto buttons = main->gameObject().GetComponentsInChildren<engine::Button>();
  ASSERT_EQ(buttons.size(), 1u);
  auto* rect = buttons[0]->gameObject().transformAs<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  engine::Vec3 corners[4];
  rect->GetWorldCorners(corners);
  const engine::Vec2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
  engine::Input::PointerDown(centre, 0);
  engine::Input::PointerUp(centre, 0);
  EXPECT_TRUE(RunUntil(app, [] { return CurrentWindowIs(UIWGameplay::StaticType()); }, 3.0));
}

}  // namespace
}  // namespace game::e2e
