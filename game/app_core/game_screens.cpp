#include "game/app_core/game_screens.hpp"

#include <limits>

#include "framework/core/managers/managers_container.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/configs/app_parameters.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_round_end.hpp"

namespace game {

void GameScreens::OnCreate() { Bind().Forget(); }

engine::Task<> GameScreens::Bind() {
  corvane::ManagersContainer* container = corvane::ManagersContainer::Instance();
  if (!container) co_return;
  // No deadline of its own: MGame registers only once its own waits are over, which takes their 30
  // seconds when a manager before it is missing, and those waits already say so. The hooks are wired
  // inside the call that registers MGame, so no round can start without them.
  MGame* game = co_await container->ResolveAsync<MGame>(std::numeric_limits<float>::infinity());
  if (!game) co_return;
  RoundScreens screens;
  screens.levelBuiltInMenu = [] { return AppParameters::LoadLevelInMenu(); };
  screens.openGameplayWindow = [] { return corvane::UIM::OpenWindow<UIWGameplay>(); };
  screens.openRoundEndWindow = [](bool victory) -> engine::Task<> {
    UIWRoundEnd* window = co_await corvane::UIM::ResolveUIEntityAsync<UIWRoundEnd>();
    if (window) co_await window->Open(victory);
  };
  game->SetRoundScreens(std::move(screens));
}

}  // namespace game
