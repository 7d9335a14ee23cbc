/*
 * Connects the gesture input's observable values to the joystick graphic. OnCreation finds the
 * input, OnShowBegin hides the graphic, and OnShowEnd picks one of three variants and binds it.
 * The bindings go into the showtime bag, so each showing makes its own set. Their callbacks hold
 * references and look the objects up again on every call.
 */
#include "game/ui/uip_joystick.hpp"

#include "engine/reactive/frame_stream.hpp"
#include "framework/core/managers/managers.hpp"

namespace game {

void UIPJoystick::VisitFields(engine::FieldVisitor& v) {
  corvane::UIWindowDependentPanel::VisitFields(v);
  v.Field("_joystickElement", _joystickElement);
  v.Field("_dynamicVariant", _dynamicVariant);
}

engine::Task<> UIPJoystick::OnCreation() {
  engine::Ref<UIPJoystick> self(this);
  corvane::MInput* input = co_await corvane::Managers::ResolveAsync<corvane::MInput>();
  // The panel may have been destroyed during the wait, so no member may be touched before this
  // check.
  if (!self) co_return;
  _input = input;
  if (!input) LogError("No gesture input found: the joystick stays hidden.");
}

void UIPJoystick::OnShowBegin() {
  if (UIElementJoystick* joystick = _joystickElement.Get()) joystick->HideJoystick();
}

void UIPJoystick::OnShowEnd() {
  UIElementJoystick* joystick = _joystickElement.Get();
  corvane::MInput* input = _input.Get();
  // If the input has not been found by now, nothing is bound for this showing; the next one tries
  // again.
  if (!joystick || !input) return;
  // The dynamic flag wins: the preset anchor setting is only consulted for a static joystick.
  if (_dynamicVariant)
    BindDynamicVariant(*joystick, *input);
  else if (input->StaticJoystickUsePresetAnchorPosition())
    BindStaticFixedVariant(*joystick, *input);
  else
    BindStaticFirstTouchVariant(*joystick, *input);
}

namespace {

using Point = engine::ObservableValue<engine::Vec2> corvane::MInput::*;

// Shown at the gesture's start point (screen pixels) while the gesture is active, hidden otherwise.
engine::Disposable ShowWhileActive(engine::Ref<UIElementJoystick> element, corvane::MInput& input,
                                   const engine::ObservableValue<bool>& active, Point startPoint) {
  engine::Ref<corvane::MInput> in(&input);
  // Subscribing also delivers the current value, so a gesture already under way shows the joystick
  // at once. The start point is read when the flag turns on, so the input has to set it before the
  // flag.
  return active.Subscribe([element, in, startPoint](const bool& on) {
    UIElementJoystick* j = element.Get();
    corvane::MInput* i = in.Get();
    if (!j || !i) return;
    if (on)
      j->ShowJoystick(j->ScreenToAnchored((i->*startPoint).Value()));
    else
      j->HideJoystick();
  });
}

engine::Disposable FollowDeflection(engine::Ref<UIElementJoystick> element,
                                    const engine::ObservableValue<engine::Vec2>& deflection) {
  return deflection.Subscribe([element](const engine::Vec2& v) {
    if (UIElementJoystick* j = element.Get()) j->SetHandle(v);
  });
}

}  // namespace

void UIPJoystick::BindDynamicVariant(UIElementJoystick& joystick, corvane::MInput& input) {
  engine::Ref<UIElementJoystick> element(&joystick);
  engine::Ref<corvane::MInput> in(&input);
  // Starts from a known hidden state; the subscription below then shows the graphic if a gesture
  // is active.
  joystick.HideJoystick();
  ShowtimeDisposables().Add(ShowWhileActive(element, input, input.DynamicJoystickInputActive,
                                            &corvane::MInput::DynamicJoystickInputStartPoint));
  ShowtimeDisposables().Add(FollowDeflection(element, input.CurrentDynamicJoystickInput));
  // The dynamic anchor may creep after the finger between drag events.
  ShowtimeDisposables().Add(engine::FrameStream::EveryUpdate([element, in] {
    // The start point is polled, not subscribed to, so the base catches up once per update. This
    // also runs while the graphic is hidden and does not show it.
    UIElementJoystick* j = element.Get();
    corvane::MInput* i = in.Get();
    if (j && i) j->SetPosition(j->ScreenToAnchored(i->DynamicJoystickInputStartPoint.Value()));
  }));
}

void UIPJoystick::BindStaticFixedVariant(UIElementJoystick& joystick, corvane::MInput& input) {
  engine::Ref<UIElementJoystick> element(&joystick);
  // The preset anchor is an anchored position already.
  joystick.ShowJoystick(input.StaticJoystickInputStartPoint.Value());
  // Deflection moves only the handle; the base stays where ShowJoystick put it.
  ShowtimeDisposables().Add(FollowDeflection(element, input.CurrentStaticJoystickInput));
  // The graphic stays visible after a release here, so the handle is centred explicitly when the
  // joystick goes inactive.
  ShowtimeDisposables().Add(input.StaticJoystickInputActive.Where([](bool active) { return !active; })
                                .Subscribe([element](const bool&) {
                                  if (UIElementJoystick* j = element.Get()) j->SetHandle(engine::Vec2(0.f));
                                }));
}

void UIPJoystick::BindStaticFirstTouchVariant(UIElementJoystick& joystick, corvane::MInput& input) {
  engine::Ref<UIElementJoystick> element(&joystick);
  joystick.HideJoystick();
  // The start point is read once per press, so unlike the dynamic variant the base then stays put
  // until the next press.
  ShowtimeDisposables().Add(ShowWhileActive(element, input, input.StaticJoystickInputActive,
                                            &corvane::MInput::StaticJoystickInputStartPoint));
  ShowtimeDisposables().Add(FollowDeflection(element, input.CurrentStaticJoystickInput));
}

}  // namespace game
