#include "tests/e2e/game_run.hpp"

#include <unistd.h>

#include <random>

#include "engine/ui/canvas_group.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_core/app_core.hpp"
#include "game/ui/uiw_main.hpp"

namespace game::e2e {

ScratchDir::ScratchDir(const std::string& tag) {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("corvane-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

GameOptions HeadlessOptions(const std::filesystem::path& dataDir) {
  GameOptions o;
  o.headless = true;
  o.dataDir = dataDir.string();
  o.seed = 7;
  return o;
}

bool RunUntil(GameApp& app, const std::function<bool()>& done, double seconds) {
  const int frames = static_cast<int>(seconds / app.engine().simulatedStep()) + 1;
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    app.engine().Step();
  }
  return done();
}

bool AtMainMenu() {
  if (!AppCore::AppInitialized().Value()) return false;
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  if (!ui) return false;
  corvane::UIWindow* current = ui->CurrentWindow().Value().Get();
  if (!current || &current->GetType() != &UIWMain::StaticType()) return false;
  engine::CanvasGroup* fade = ui->FadeCanvasGroup();
  return fade && fade->alpha() == 0.f;
}

}  // namespace game::e2e
