#pragma once
// The on-screen joystick graphic: a base placed by its anchored position and a handle (knob) inside it
// that moves up to half the handle zone's height from the centre. It only displays; UIPJoystick moves
// it after the gesture input. Hidden whenever its own object becomes active.

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace game {

class UIElementJoystick final : public corvane::MBWithLog {
  ENGINE_OBJECT(UIElementJoystick, corvane::MBWithLog)

 public:
  // Positions are anchored positions of the base.
  void ShowJoystick(const engine::Vec2& position);
  void HideJoystick();
  void SetPosition(const engine::Vec2& position);
  // normalizedOffset: the stick deflection, length 0..1.
  void SetHandle(const engine::Vec2& normalizedOffset);

  // The base's anchored position that puts its pivot on a screen point (pixels), whatever the canvas
  // scale and the base's anchors: the gesture input reports pointer positions in screen pixels.
  engine::Vec2 ScreenToAnchored(const engine::Vec2& screenPoint) const;

  bool IsShown() const;
  engine::RectTransform* Base() const { return _wholeJoystickRT.Get(); }
  engine::RectTransform* Handle() const { return _joystickHandleRT.Get(); }

  void OnEnable() override { HideJoystick(); }
  void VisitFields(engine::FieldVisitor& v) override;

 private:
  engine::Ref<engine::SceneObject> _joystickObject;
  engine::Ref<engine::RectTransform> _wholeJoystickRT;
  engine::Ref<engine::RectTransform> _joystickHandleRT;
  engine::Ref<engine::RectTransform> _handleZone;
};

}  // namespace game
