/*
 * Turns pointer events into clicks and fades the target graphic's tint to match the button's
 * state. The pointer handlers only record the press or fire the click. OnUpdate works out the
 * wanted tint anew on each call, so a change in a canvas group above or in the colours starts a
 * fade without any notification.
 */
#include "engine/ui/button.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

bool Button::IsInteractable() const {
  return interactable_ && CanvasGroup::EffectOn(gameObject()).interactable;
}

Graphic* Button::targetGraphic() const {
  if (Graphic* g = target_.Get()) return g;
  return gameObject().GetComponentDerived<Graphic>();
}

Color Button::TargetTint() const {
  // Disabled wins over pressed, so a button that is held while it loses interactability shows the
  // disabled colour.
  const Color& c = !IsInteractable() ? colors_.disabledColor : pressed_ ? colors_.pressedColor : colors_.normalColor;
  return c * colors_.colorMultiplier;
}

void Button::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) { pressed_ = true; }
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnEnable() {
  current_ = from_ = to_ = TargetTint();
  // Marks the fade as already over, so enabling shows the tint at once.
  fadeElapsed_ = colors_.fadeDuration;
  if (Graphic* g = targetGraphic()) g->SetTint(current_);
}

void Button::OnDisable() {
  // Otherwise a button disabled while held would still count as pressed when enabled again.
  pressed_ = false;
  if (Graphic* g = targetGraphic()) g->SetTint(Color(1.f));
}

void Button::OnUpdate() {
  Color want = TargetTint();
  if (want != to_) {
    // Starts from the colour now shown, so a reversed fade doesn't jump: 0.04 s into a 0.1 s fade
    // from 1 to 0.78, the way back begins at 0.912.
    from_ = current_;
    to_ = want;
    fadeElapsed_ = 0.f;
  }
  if (fadeElapsed_ < colors_.fadeDuration) {
    fadeElapsed_ += Time::unscaledDeltaTime();
    float t = colors_.fadeDuration > 0.f ? std::min(fadeElapsed_ / colors_.fadeDuration, 1.f) : 1.f;
    current_ = from_ + (to_ - from_) * t;
  } else {
    current_ = to_;
  }
  if (Graphic* g = targetGraphic()) g->SetTint(current_);
}

void Button::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("interactable", interactable_);
  v.Field("targetGraphic", target_);
  v.Field("colors", colors_);
}

}  // namespace engine
