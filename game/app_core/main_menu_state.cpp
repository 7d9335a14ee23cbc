#include "game/app_core/main_menu_state.hpp"

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_core/app_core.hpp"
#include "game/ui/uiw_main.hpp"

namespace game {

bool AtMainMenu() {
  if (!AppCore::AppInitialized().Value()) return false;
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  if (!ui) return false;
  corvane::UIWindow* current = ui->CurrentWindow().Value().Get();
  if (!current || &current->GetType() != &UIWMain::StaticType()) return false;
  engine::CanvasGroup* fade = ui->FadeCanvasGroup();
  engine::Image* fadeImage = ui->FadeImage();
  // The fade goes on swallowing taps for the frame in which it reaches transparent.
  return fade && fade->alpha() == 0.f && fadeImage && !fadeImage->raycastTarget();
}

}  // namespace game
