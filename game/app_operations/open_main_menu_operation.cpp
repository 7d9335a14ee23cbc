#include "game/app_operations/open_main_menu_operation.hpp"

#include "engine/async/when_all.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/configs/app_parameters.hpp"
#include "game/ui/uiw_main.hpp"

namespace game {

engine::Task<> OpenMainMenuOperation::Run() {
  if (!AppParameters::LoadLevelInMenu) {
    // The played level stays until the next round is launched.
    co_await corvane::UIM::OpenWindow<UIWMain>();
    co_return;
  }
  MWorld* world = co_await corvane::Managers::ResolveAsync<MWorld>();
  if (world && world->LevelLoaded.Value()) {
    co_await corvane::UIM::OpenWindow<UIWMain>();
    co_return;
  }
  co_await corvane::UIM::Fade(FADE_DURATION);
  if (world) co_await world->LoadLevel();
  co_await engine::WhenAll(corvane::UIM::OpenWindow<UIWMain>(), corvane::UIM::FadeOut(FADE_DURATION));
}

}  // namespace game
