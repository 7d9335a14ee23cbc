#pragma once
// The older UI kit's view transition: an entrance for a view's content. ShowTransition() starts it: the
// target grows from fromScale to its resting scale and, when a canvas group is given, fades in from
// transparent, both over `duration` with `ease`. Starting it again restarts it from the beginning.

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"

namespace game {

class UIViewTransition final : public engine::Behaviour {
  ENGINE_OBJECT(UIViewTransition, engine::Behaviour)

 public:
  void ShowTransition();
  bool IsPlaying() const { return scaleTween_.IsActive() || fadeTween_.IsActive(); }

  void OnCreate() override;
  void VisitFields(engine::FieldVisitor& v) override;

 private:
  // Unset: this object's own rect.
  engine::Ref<engine::RectTransform> target;
  engine::Ref<engine::CanvasGroup> fadeGroup;
  float fromScale = 0.8f;
  float duration = 0.35f;
  engine::Ease ease = engine::Ease::OutBack;
  engine::Vec3 restingScale_{1.f};
  engine::Tween scaleTween_;
  engine::Tween fadeTween_;
};

}  // namespace game
