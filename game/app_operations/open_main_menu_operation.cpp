#include "game/app_operations/open_main_menu_operation.hpp"

#include <exception>
#include <string>

#include "engine/async/when_all.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/configs/app_parameters.hpp"
#include "game/ui/uiw_main.hpp"

namespace game {

engine::Task<> OpenMainMenuOperation::Run() {
  if (!AppParameters::LoadLevelInMenu()) {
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
  // A level that cannot be built (a list that names none for this progress) must not leave the screen
  // black: the reason is reported and the menu opens without a level; its play button tries again.
  if (world) {
    try {
      co_await world->LoadLevel();
    } catch (const std::exception& e) {
      LogError(std::string("No level to show behind the menu: ") + e.what());
    }
  }
  co_await engine::WhenAll(corvane::UIM::OpenWindow<UIWMain>(), corvane::UIM::FadeOut(FADE_DURATION));
}

}  // namespace game
