#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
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
#include "game/ui/kit/ui_button.hpp"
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

  // The fade, frame by frame, and at the two moments the level changes under it.
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  ASSERT_NE(ui, nullptr);
  auto alpha = [ui] { return ui->FadeCanvasGroup()->alpha(); };
  LevelData* won = world->CurrentLevel.Value().Get();
  float alphaAtClearing = -1.f, alphaAtBuilding = -1.f;
  bool blockingAtBuilding = false;
  std::size_t framesBeforeBuilding = 0;
  std::vector<float> alphas;
  engine::SubscriptionBag probes;
  probes += world->LevelReloading.Subscribe([&] { alphaAtClearing = alpha(); });
  probes += world->CurrentLevel.Subscribe([&](const engine::Ref<LevelData>& level) {
    if (!level || level.Get() == won) return;
    alphaAtBuilding = alpha();
    blockingAtBuilding = ui->FadeImage()->raycastTarget();
    framesBeforeBuilding = alphas.size();
  });
  ASSERT_EQ(alpha(), 0.f);

  engine::Task<> back = corvane::Operations::Run<OpenMainMenuOperation>();
  ASSERT_TRUE(RunUntil(app, [&] {
    alphas.push_back(alpha());
    return back.IsCompleted();
  }, 3.0));
  probes.Clear();
  EXPECT_TRUE(AtMainMenu());
  const std::string next = CurrentLevelName(*world);
  EXPECT_FALSE(next.empty());
  EXPECT_NE(next, first);
  // The won level goes and the next one is built only under a full cover that swallows taps...
  EXPECT_EQ(alphaAtClearing, 1.f);
  EXPECT_EQ(alphaAtBuilding, 1.f);
  EXPECT_TRUE(blockingAtBuilding);
  // ...reached by fading, not by a cut, and lifted by fading too.
  ASSERT_GT(framesBeforeBuilding, 0u);
  const auto before = std::vector<float>(alphas.begin(), alphas.begin() + static_cast<std::ptrdiff_t>(framesBeforeBuilding));
  const auto after = std::vector<float>(alphas.begin() + static_cast<std::ptrdiff_t>(framesBeforeBuilding), alphas.end());
  EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](float a) { return a > 0.f && a < 1.f; }));
  EXPECT_TRUE(std::is_sorted(before.begin(), before.end())) << "the screen darkens steadily";
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](float a) { return a > 0.f && a < 1.f; }));
  EXPECT_EQ(alphas.back(), 0.f);
  EXPECT_EQ(ui->FadeImage()->color(), engine::Color(0.f, 0.f, 0.f, 1.f));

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
  auto buttons = main->gameObject().GetComponentsInChildren<UIButton>();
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
