#pragma once
// The gameplay window: carries the aim marker, whose animator the aiming drives every frame ("HitEnemy",
// "HitPlacement"). Shows and hides at once.

#include "engine/animation/animator.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/ui/ui_window.hpp"

namespace game {

class UIWGameplay final : public corvane::UIWindow {
  ENGINE_OBJECT(UIWGameplay, corvane::UIWindow)

 public:
  // The aim marker's world position; on the screen-space canvas, its position in screen pixels.
  engine::Vec2 AimScreenPosition() const;
  engine::Animator* AimAnimator() const { return _animator.Get(); }

  void VisitFields(engine::FieldVisitor& v) override {
    corvane::UIWindow::VisitFields(v);
    v.Field("_aim", _aim);
    v.Field("_animator", _animator);
  }

 private:
  engine::Ref<engine::RectTransform> _aim;
  engine::Ref<engine::Animator> _animator;
};

}  // namespace game
