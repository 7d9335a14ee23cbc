#include "game/app_core/app_core.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/operation_canceled_error.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/publisher_sdk.hpp"
#include "engine/platform/window.hpp"
#include "framework/core/ecs/esystems.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/operations/operations.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_core/app_loader.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/app_managers/sound.hpp"
#include "game/app_operations/preload_operation.hpp"
#include "game/configs/app_parameters.hpp"
#include "game/ui/uiw_main.hpp"

namespace game {

engine::ObservableValue<bool>& AppCore::AppInitialized() {
  // Per engine run: a registration with the engine's session.
  struct Initialized {
    engine::ObservableValue<bool> value{false};
  };
  return engine::Engine::Current().session().Get<Initialized>().value;
}

void AppCore::SetAppParameters() {
  if (engine::Window* window = engine::Window::Current()) window->SetTargetFrameRate(TARGET_FRAME_RATE);
#if defined(CORVANE_SHIPPING)
  engine::Input::SetMultiTouchEnabled(false);
  engine::Log::SetEnabled(false);
#endif
}

void AppCore::OnCreate() {
  // Systems that ask for it join their catalogue once the scene has loaded (every creation handler of
  // it has run, so that one placed later in the scene counts as there) and before anything of it starts:
  // at the head of the next frame.
  auto hook = std::make_shared<engine::Engine::HookId>(0);
  *hook = engine::Engine::Current().AddHook(engine::FrameStage::PlatformEvents, engine::hook_order::kAfterPlatformEvents, [hook] {
    corvane::ESystems::RegisterSystemsAutomatically();
    engine::Engine::Current().RemoveHook(*hook);
  });
}

void AppCore::OnStart() {
  RunStartSequence(engine::Ref<AppCore>(this)).Forget();
}

engine::Task<> AppCore::RunStartSequence(engine::Ref<AppCore> self) {
  // A sequence that gives up (no level to build, a manager that never registered) would otherwise leave
  // the player on an endless loading screen with the reason only in the log.
  std::optional<std::string> failure;
  try {
    co_await StartSequence(self);
  } catch (const engine::OperationCanceledError&) {
    throw;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure) co_return;
  if (AppCore* core = self.Get()) core->LogError("Start sequence failed: " + *failure);
  if (AppLoader* loader = engine::Engine::Current().persistentScene().FindComponent<AppLoader>())
    loader->ShowStartFailure({*failure});
}

engine::Task<> AppCore::StartSequence(engine::Ref<AppCore> self) {
  // Each step says when it is done, so that the log shows the order (the logger is off in a release).
  auto step = [&self](const char* what) {
    if (AppCore* core = self.Get()) core->Log(std::string("Start sequence: ") + what);
  };
  SetAppParameters();
  co_await corvane::Operations::Run<PreloadOperation>();
  step("preload done");
  co_await corvane::Managers::AllManagersRegistration();
  step("every manager registered");
  co_await corvane::ESystems::AllSystemsInitialization();
  step("every system initialised");
  if (AppParameters::LoadLevelInMenu()) {
    MWorld* world = co_await corvane::Managers::ResolveAsync<MWorld>();
    if (world) {
      co_await world->LoadLevel();
      step("level built behind the menu");
    } else if (AppCore* core = self.Get()) {
      core->LogError("Start sequence: no level built behind the menu: MWorld did not register");
    }
  }
  AppInitialized().SetValue(true);
  step("application initialised");
  co_await corvane::UIM::OpenWindow<UIWMain>();
  step("main window open");
  co_await corvane::UIM::FadeOut(FADE_OUT_DURATION);
  step("fade lifted");
  corvane::UIM::SetFadeColor(engine::Color(0.f, 0.f, 0.f, 1.f));
  Sound::PlayMusic(MusicTypes::DefaultMusic);
  engine::PublisherSdk::Current().SetUp();
  step("music started, publisher SDK set up");
}

}  // namespace game
