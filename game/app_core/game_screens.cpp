#include "game/app_core/game_screens.hpp"

#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_core/app_parameters.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_round_end.hpp"

namespace game {

void GameScreens::OnCreate() { Bind().Forget(); }

engine::Task<> GameScreens::Bind() {
  MGame* game = co_await corvane::Managers::ResolveAsync<MGame>();
  if (!game) co_return;
  RoundScreens screens;
  screens.levelBuiltInMenu = [] { return AppParameters::LoadLevelInMenu; };
  screens.openGameplayWindow = [] { return corvane::UIM::OpenWindow<UIWGameplay>(); };
  screens.openRoundEndWindow = [](bool victory) -> engine::Task<> {
    UIWRoundEnd* window = co_await corvane::UIM::ResolveUIEntityAsync<UIWRoundEnd>();
    if (window) co_await window->Open(victory);
  };
  game->SetRoundScreens(std::move(screens));
}

}  // namespace game
