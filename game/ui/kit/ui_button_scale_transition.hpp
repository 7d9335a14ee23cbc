#pragma once
// A UIButton that shrinks a little while pressed: the scale eases to its resting scale plus
// scaleOffset on the press and back to the resting scale on the release. The resting scale is the one
// scaleRectTr had when the button initialised, so a button authored at 1.2 returns to 1.2.

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/kit/ui_button_transition.hpp"

namespace game {

class UIButtonScaleTransition final : public UIButtonTransition {
  ENGINE_OBJECT(UIButtonScaleTransition, UIButtonTransition)

 public:
  void Initialize(UIButton& button) override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void VisitFields(engine::FieldVisitor& v) override;

  const engine::Vec3& ScaleDefault() const { return scaleDefault; }

 private:
  void ScaleTo(const engine::Vec3& scale);

  // Unset: the button's own rect.
  engine::Ref<engine::RectTransform> scaleRectTr;
  engine::Vec3 scaleOffset{-0.06f, -0.06f, -0.06f};
  float scaleDuration = 0.1f;
  engine::Vec3 scaleDefault{1.f, 1.f, 1.f};
  engine::Tween running_;
};

}  // namespace game
