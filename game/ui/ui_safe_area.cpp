/*
 * Turns the safe area from pixels into anchor fractions of the screen, so the panel covers just
 * that part of a full-screen parent.
 */
#include "game/ui/ui_safe_area.hpp"

#include "engine/core/engine.hpp"
#include "engine/platform/screen.hpp"

namespace game {

void UISafeArea::OnCreate() {
  _panel = gameObject().transformAs<engine::RectTransform>();
  if (!_panel) {
    LogError("Cannot apply safe area - no RectTransform found.");
    engine::Engine::Destroy(gameObject());
    return;
  }
  _safeAreaRect = engine::Screen::safeArea();
  float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  // Avoids a division by zero; the anchors stay as they were.
  if (w <= 0.f || h <= 0.f) return;
  // On a screen 2000 high, a safe area from y 100 with height 1800 gives vertical anchors 0.05 and
  // 0.95.
  _panel->SetAnchorMin({_safeAreaRect.x / w, _safeAreaRect.y / h});
  _panel->SetAnchorMax({(_safeAreaRect.x + _safeAreaRect.width) / w, (_safeAreaRect.y + _safeAreaRect.height) / h});
}

}  // namespace game
