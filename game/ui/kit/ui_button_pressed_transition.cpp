/*
 * Moves the button's face between its resting position and a pressed one. Initialize records the
 * rest, and both pointer events go through MoveTo, which replaces the running tween.
 */
#include "game/ui/kit/ui_button_pressed_transition.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace game {

void UIButtonPressedTransition::VisitFields(engine::FieldVisitor& v) {
  UIButtonTransition::VisitFields(v);
  v.Field("forward", forward);
  v.Field("offset", offset);
  v.Field("duration", duration);
  v.Field("anchoredPositionDefault", anchoredPositionDefault);
}

// The face must be at rest when this runs, since its position now is where each release returns
// it.
void UIButtonPressedTransition::Initialize(UIButton& button) {
  if (engine::RectTransform* face = forward.Get())
    anchoredPositionDefault = face->anchoredPosition();
  else
    engine::Log::Warning("UIButtonPressedTransition on '" + gameObject().GetName() +
                         "' has no face to move (forward)");
  UIButtonTransition::Initialize(button);
}

void UIButtonPressedTransition::OnPointerDown(engine::PointerEventData& /*e*/) {
  // The offset is subtracted: from a rest of (0, 0), the default (0, 10) leads to (0, -10).
  MoveTo(anchoredPositionDefault - offset);
}

void UIButtonPressedTransition::OnPointerUp(engine::PointerEventData& /*e*/) {
  MoveTo(anchoredPositionDefault);
}

void UIButtonPressedTransition::MoveTo(const engine::Vec2& position) {
  engine::Ref<engine::RectTransform> face = forward;
  if (!face) return;
  // Ended first, so that a quick release does not leave two tweens pulling the face.
  running_.Kill();
  running_ = engine::Tween::To([face] { return face ? face->anchoredPosition() : engine::Vec2(0.f); },
                               [face](engine::Vec2 p) {
                                 if (face) face->SetAnchoredPosition(p);
                               },
                               position, duration)
                 .SetLink(gameObject());
}

}  // namespace game
