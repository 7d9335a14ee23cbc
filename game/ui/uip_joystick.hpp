#pragma once
// An on-screen joystick that mirrors the gesture input's joysticks (it never produces input). The
// variant is chosen each time the panel has shown:
//
//   dynamic (_dynamicVariant)      shown where the finger went down, the base following the moving anchor
//   static, preset anchor          always visible at the static joystick's preset anchor
//   static, first touch            shown at the press point while the static joystick is active
//
// Pointer positions arrive in screen pixels and are placed under the finger whatever the canvas scale;
// the preset anchor is already an anchored position and is used as it is. Every binding ends when the
// panel hides; the graphic then keeps its last state until the next showing hides it.

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "framework/core/ui/ui_panel.hpp"
#include "framework/modules/input/m_input.hpp"
#include "game/ui/kit/ui_element_joystick.hpp"

namespace game {

class UIPJoystick final : public corvane::UIWindowDependentPanel {
  ENGINE_OBJECT(UIPJoystick, corvane::UIWindowDependentPanel)

 public:
  engine::Task<> OnCreation() override;
  void OnShowBegin() override;
  void OnShowEnd() override;
  void VisitFields(engine::FieldVisitor& v) override;

  UIElementJoystick* JoystickElement() const { return _joystickElement.Get(); }

 private:
  void BindDynamicVariant(UIElementJoystick& joystick, corvane::MInput& input);
  void BindStaticFixedVariant(UIElementJoystick& joystick, corvane::MInput& input);
  void BindStaticFirstTouchVariant(UIElementJoystick& joystick, corvane::MInput& input);

  engine::Ref<UIElementJoystick> _joystickElement;
  bool _dynamicVariant = false;
  engine::Ref<corvane::MInput> _input;
};

}  // namespace game
