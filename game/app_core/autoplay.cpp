#include "game/app_core/autoplay.hpp"

#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/ui/kit/ui_button.hpp"
#include "game/ui/uiw_main.hpp"
#include "game/ui/uiw_round_end.hpp"

namespace game {
namespace {

// The window's button the bot would press now (a standard one, or the older kit's, as the play button
// is), or null.
template <class W>
engine::Behaviour* ShownButton() {
  W* window = corvane::UIM::ResolveUIEntity<W>();
  if (!window || !window->gameObject().activeInHierarchy()) return nullptr;
  for (engine::Button* b : window->gameObject().template GetComponentsInChildren<engine::Button>())
    if (b->IsInteractable()) return b;
  for (UIButton* b : window->gameObject().template GetComponentsInChildren<UIButton>())
    if (b->IsEnable()) return b;
  return nullptr;
}

engine::Vec2 ScreenCentre(engine::Behaviour& button) {
  auto* rect = button.gameObject().transformAs<engine::RectTransform>();
  if (!rect) return button.transform().position();
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

}  // namespace

Autoplay::Autoplay(engine::Engine& engine) : engine_(engine) {
  // Before the pointer events are read, like a finger touching between two frames.
  hook_ = engine_.AddHook(engine::FrameStage::PlatformEvents, 1000, [this] { Tick(); });
}

Autoplay::~Autoplay() { engine_.RemoveHook(hook_); }

std::string Autoplay::Summary() const {
  return "Autoplay: " + std::to_string(taps_) + " taps, " + std::to_string(roundsStarted_) + " rounds started.";
}

void Autoplay::Tick() {
  // A player cannot tap through the screen fade: wait until it has lifted.
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  engine::CanvasGroup* fade = ui ? ui->FadeCanvasGroup() : nullptr;
  if (!ui || (fade && fade->alpha() > 0.f)) {
    seen_ = nullptr;
    return;
  }
  engine::Behaviour* button = ShownButton<UIWMain>();
  bool play = button != nullptr;
  if (!button) button = ShownButton<UIWRoundEnd>();
  if (button != seen_) {
    seen_ = button;
    seenSince_ = engine::Time::realtimeSinceStartup();
    return;
  }
  if (!button || engine::Time::realtimeSinceStartup() - seenSince_ < REACTION_TIME) return;
  Tap(*button);
  if (play) ++roundsStarted_;
  seen_ = nullptr;
}

void Autoplay::Tap(engine::Behaviour& button) {
  engine::Vec2 at = ScreenCentre(button);
  engine::Input::PointerDown(at, 0);
  engine::Input::PointerUp(at, 0);
  ++taps_;
  engine::Log::Info("Autoplay: tap at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                    std::to_string(static_cast<int>(at.y)) + ") on '" + button.gameObject().GetName() + "'");
}

}  // namespace game
