/*
 * Eases the button's scale on press and release. Initialize must run before the first press, since
 * it captures the resting scale that both handlers aim for. The handlers only pick a target;
 * ScaleTo replaces the running tween with one towards it.
 */
#include "game/ui/kit/ui_button_scale_transition.hpp"

#include "engine/core/scene_object.hpp"

namespace game {

void UIButtonScaleTransition::VisitFields(engine::FieldVisitor& v) {
  UIButtonTransition::VisitFields(v);
  v.Field("scaleRectTr", scaleRectTr);
  v.Field("scaleOffset", scaleOffset);
  v.Field("scaleDuration", scaleDuration);
  v.Field("scaleDefault", scaleDefault);
}

void UIButtonScaleTransition::Initialize(UIButton& button) {
  if (!scaleRectTr) scaleRectTr = gameObject().transformAs<engine::RectTransform>();
  // Read once, before any press can change the scale. Without a rect, scaleDefault keeps its field
  // value.
  if (engine::RectTransform* rect = scaleRectTr.Get()) scaleDefault = rect->localScale();
  UIButtonTransition::Initialize(button);
}

void UIButtonScaleTransition::OnPointerDown(engine::PointerEventData& /*e*/) {
  // The offset is added, not multiplied: resting at 1.2 with -0.06 gives 1.14.
  ScaleTo(scaleDefault + scaleOffset);
}

void UIButtonScaleTransition::OnPointerUp(engine::PointerEventData& /*e*/) {
  ScaleTo(scaleDefault);
}

void UIButtonScaleTransition::ScaleTo(const engine::Vec3& scale) {
  engine::Ref<engine::RectTransform> rect = scaleRectTr;
  if (!rect) return;
  // One tween at a time: a quick release must not be overtaken by the press still easing in.
  running_.Kill();
  // Starts from the scale at that moment, so a release halfway through a press turns back without
  // a jump.
  running_ = engine::Tween::To([rect] { return rect ? rect->localScale() : engine::Vec3(1.f); },
                               [rect](engine::Vec3 s) {
                                 if (rect) rect->SetLocalScale(s);
                               },
                               scale, scaleDuration)
                 .SetLink(gameObject());
}

}  // namespace game
