#pragma once
// A UIButton whose face sinks while pressed: `forward` eases `offset` below its resting anchored
// position on the press and back on the release (fractional positions, no snapping to whole units).

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/kit/ui_button_transition.hpp"

namespace game {

class UIButtonPressedTransition final : public UIButtonTransition {
  ENGINE_OBJECT(UIButtonPressedTransition, UIButtonTransition)

 public:
  void Initialize(UIButton& button) override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void VisitFields(engine::FieldVisitor& v) override;

  const engine::Vec2& AnchoredPositionDefault() const { return anchoredPositionDefault; }

 private:
  void MoveTo(const engine::Vec2& position);

  engine::Ref<engine::RectTransform> forward;
  engine::Vec2 offset{0.f, 10.f};
  float duration = 0.08f;
  engine::Vec2 anchoredPositionDefault{1.f, 1.f};
  engine::Tween running_;
};

}  // namespace game
