#pragma once
// The older UI kit's click target: a behaviour on a raycast-target graphic whose pointer clicks reach
// onClick while the button is enabled (SetEnable). It is not a standard button: its clicks do not go
// through the UI manager's click command, so it plays no click sound or vibration by itself.
//
// A UIButtonTransition on the same object animates the presses; it reacts whatever SetEnable says, so a
// disabled button still looks pressed when touched.

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/pointer_handlers.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event.hpp"

namespace game {

class UIButtonTransition;

class UIButton final : public engine::Behaviour, public engine::IPointerClickHandler {
  ENGINE_OBJECT(UIButton, engine::Behaviour)

 public:
  // Listeners are added by whoever owns the button (a window binds its handler when it is created).
  engine::UiEvent<> onClick;

  // Finds the transition and the rect transform; runs once (creation calls it, earlier callers may too).
  void Initialize();
  void SetEnable(bool isEnable) { this->isEnable = isEnable; }
  bool IsEnable() const { return isEnable; }
  bool IsInit() const { return isInit; }
  engine::RectTransform* RectTr() const { return rectTr.Get(); }
  UIButtonTransition* ButtonTransition() const { return buttonTransition.Get(); }

  void OnPointerClick(engine::PointerEventData& e) override;
  void OnCreate() override { Initialize(); }
  void VisitFields(engine::FieldVisitor& v) override;

 private:
  bool isInit = false;
  bool isEnable = true;
  engine::Ref<engine::RectTransform> rectTr;
  engine::Ref<UIButtonTransition> buttonTransition;
};

}  // namespace game
