// The full-screen fade of UIManager: a canvas group's alpha over an opaque image, drawn over every UI
// entity. From the start of a fade towards cover until a fade to transparent has ended, the image
// swallows every touch below it.

#include <memory>

#include "engine/async/delay.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/ui/ui_manager.hpp"

namespace corvane {

void UIManager::CreateFadeLayer() {
  auto go = std::make_unique<engine::SceneObject>("FadeImage", std::make_unique<engine::RectTransform>());
  auto& group = go->AddComponent<engine::CanvasGroup>();
  auto& image = go->AddComponent<engine::Image>();
  image.SetRaycastTarget(false);
  image.SetColor(engine::Color(_startFadeColor.r, _startFadeColor.g, _startFadeColor.b, 1.f));
  _fadeCG = engine::Ref<engine::CanvasGroup>(&group);
  _fadeImage = engine::Ref<engine::Image>(&image);
  AddAsElementsParent(std::move(go));
}

void UIManager::SetFadeColor(const engine::Color& c) {
  if (engine::Image* image = _fadeImage.Get()) image->SetColor(engine::Color(c.r, c.g, c.b, 1.f));
}

engine::Task<> UIManager::FadeTo(float targetAlpha, float duration) {
  engine::CanvasGroup* group = _fadeCG.Get();
  engine::Image* image = _fadeImage.Get();
  if (!group || !image) co_return;
  _fadeDisposable.Clear();
  if (targetAlpha > 0.f) image->SetRaycastTarget(true);
  if (duration == 0.f) {
    group->SetAlpha(targetAlpha);
    if (targetAlpha == 0.f) image->SetRaycastTarget(false);
    co_return;
  }
  engine::Ref<engine::Image> imageRef(image);
  FadeLerp(targetAlpha, duration, [imageRef, targetAlpha] {
    if (engine::Image* img = imageRef.Get(); img && targetAlpha == 0.f) img->SetRaycastTarget(false);
  });
  // Timed by its own delay, not by the interpolation: a later fade may take the layer over meanwhile.
  co_await engine::Delay(duration);
  co_await engine::Yield(engine::FrameStage::Update);
}

void UIManager::FadeLerp(float to, float duration, std::function<void()> onFinished) {
  engine::Ref<engine::CanvasGroup> group(_fadeCG);
  const float from = group->alpha();
  const double start = engine::Time::time();
  _fadeDisposable += engine::Routine::Start([group, from, to, start, duration, onFinished] {
    engine::CanvasGroup* cg = group.Get();
    if (!cg) return false;
    const float t = static_cast<float>((engine::Time::time() - start) / duration);
    cg->SetAlpha(from + (to - from) * engine::math::Clamp01(t));
    if (t > 1.f) {
      onFinished();
      return false;
    }
    return true;
  });
}

}  // namespace corvane
