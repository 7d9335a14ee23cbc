#include "game/app_core/app_loader.hpp"

#include "engine/async/delay.hpp"
#include "engine/async/frame_wait.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/reactive/observable.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/app_core/app_core.hpp"

namespace game {

namespace {
std::string SceneNotLoaded() { return std::string("the game scene '") + AppLoader::GAME_SCENE + "' could not be loaded"; }
// What the scene loader logs after the errors that say which file and why.
std::string SceneLoaderSummary() { return std::string("Cannot load scene '") + AppLoader::GAME_SCENE + "'"; }
}  // namespace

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
  std::vector<std::string> errors;
  bool loaded = false;
  {
    engine::LogCapture log;
    loaded = engine::Engine::Current().LoadScene(GAME_SCENE);
    if (!loaded) errors = log.Lines(engine::LogLevel::Error);
  }
  if (!loaded) {
    if (self) self->ShowStartFailure(errors);
    throw std::runtime_error(SceneNotLoaded());
  }
  co_await engine::NextFrame();
  if (!self) co_return;
  {
    // True at once when start-up finished before this point. Only the subscription holds the source:
    // a run that ends before start-up finished drops it with its subscribers, and the wait ends as
    // cancelled instead of keeping this frame (and the subscription it holds) alive for good.
    engine::Disposable wait;
    engine::Task<> initialised;
    {
      engine::TaskCompletionSource<> ready;
      initialised = ready.GetTask();
      wait = AppCore::AppInitialized()
                 .AsObservable()
                 .Where([](bool value) { return value; })
                 .First()
                 .Subscribe([ready](bool) mutable { ready.TrySetResult(); });
    }
    co_await initialised;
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

void AppLoader::ShowStartFailure(const std::vector<std::string>& errors) {
  const std::string summary = SceneLoaderSummary();
  std::vector<std::string> specific;
  for (const std::string& e : errors)
    if (e != summary) specific.push_back(e);
  startFailure_ = specific.empty() ? SceneNotLoaded() : specific.front();
  const std::size_t more = specific.empty() ? 0 : specific.size() - 1;

  lifetime_.Clear();  // the "Loading..." animation would overwrite the message
  engine::Text* text = _loadingText.Get();
  if (!text) return;
  std::string message = "The game cannot start.\n\n" + startFailure_;
  if (more > 0) message += "\n\n(" + std::to_string(more) + (more == 1 ? " more error" : " more errors") + " in the log)";
  text->SetText(std::move(message));
  // Room for a few wrapped lines below the title, read from the top.
  text->SetFontSize(40);
  text->SetAlignment(engine::TextAnchor::UpperCenter);
  engine::RectTransform& rect = text->rectTransform();
  rect.SetPivot(engine::Vec2(0.5f, 1.f));
  rect.SetAnchoredPosition(engine::Vec2(0.f, -20.f));
  rect.SetSizeDelta(engine::Vec2(960.f, 900.f));
}

}  // namespace game
