#include "game/app_core/app_loader.hpp"

#include "engine/async/delay.hpp"
#include "engine/async/frame_wait.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/reactive/observable.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/tween/tween.hpp"
#include "game/app_core/app_core.hpp"

namespace game {

void AppLoader::OnEnable() {
  LoadingTextAnimation();
  _cg = gameObject().GetComponent<engine::CanvasGroup>();
  Load(this).Forget();
}

void AppLoader::OnDisable() { lifetime_.Clear(); }

void AppLoader::LoadingTextAnimation() {
  engine::Ref<engine::Text> label = _loadingText;
  lifetime_.Add(engine::Routine::Run([label](engine::CancellationToken token) -> engine::Task<> {
    static constexpr const char* kDots[] = {".", "..", "..."};
    for (int i = 0;; ++i) {
      co_await engine::Delay(TEXT_PERIOD, token);
      if (engine::Text* text = label.Get()) text->SetText(std::string("Loading") + kDots[i % 3]);
    }
  }));
}

engine::Task<> AppLoader::Load(engine::Ref<AppLoader> self) {
  co_await engine::NextFrame();
  if (!self) co_return;
  if (!engine::Engine::Current().LoadScene(GAME_SCENE)) {
    throw std::runtime_error(std::string("the game scene '") + GAME_SCENE + "' could not be loaded");
  }
  co_await engine::NextFrame();
  if (!self) co_return;
  {
    // True at once when start-up finished before this point.
    engine::TaskCompletionSource<> ready;
    engine::Disposable wait = AppCore::AppInitialized()
                                  .AsObservable()
                                  .Where([](bool initialised) { return initialised; })
                                  .First()
                                  .Subscribe([ready](bool) mutable { ready.TrySetResult(); });
    co_await ready.GetTask();
  }
  if (!self) co_return;
  if (engine::CanvasGroup* cg = self->_cg.Get()) {
    engine::Ref<engine::CanvasGroup> group(cg);
    engine::Tween::To([group] { return group ? group->alpha() : 0.f; },
                      [group](float a) {
                        if (group) group->SetAlpha(a);
                      },
                      0.f, FADE_DURATION)
        .SetLink(*cg);
  }
  co_await engine::Delay(FADE_DURATION);
  if (self) engine::Engine::Destroy(self->gameObject());
}

}  // namespace game
