/*
 * Shows, hides and places the joystick graphic. Callers with a screen point convert it through
 * ScreenToAnchored before passing it to ShowJoystick or SetPosition. Each part is looked up on
 * use, and a missing one turns its step into a no-op.
 */
#include "game/ui/kit/ui_element_joystick.hpp"

namespace game {

void UIElementJoystick::VisitFields(engine::FieldVisitor& v) {
  MBWithLog::VisitFields(v);
  v.Field("_joystickObject", _joystickObject);
  v.Field("_wholeJoystickRT", _wholeJoystickRT);
  v.Field("_joystickHandleRT", _joystickHandleRT);
  v.Field("_handleZone", _handleZone);
}

void UIElementJoystick::ShowJoystick(const engine::Vec2& position) {
  if (engine::SceneObject* o = _joystickObject.Get()) o->SetActive(true);
  SetPosition(position);
}

void UIElementJoystick::HideJoystick() {
  if (engine::SceneObject* o = _joystickObject.Get()) o->SetActive(false);
}

bool UIElementJoystick::IsShown() const {
  const engine::SceneObject* o = _joystickObject.Get();
  return o && o->activeInHierarchy();
}

void UIElementJoystick::SetPosition(const engine::Vec2& position) {
  if (engine::RectTransform* base = _wholeJoystickRT.Get()) base->SetAnchoredPosition(position);
}

engine::Vec2 UIElementJoystick::ScreenToAnchored(const engine::Vec2& screenPoint) const {
  const engine::RectTransform* base = _wholeJoystickRT.Get();
  // With no base or no parent there is no space to convert into, so the point comes back
  // unchanged.
  if (!base) return screenPoint;
  const engine::Transform* parent = base->parent();
  if (!parent) return screenPoint;
  // The anchored position moves the pivot one for one in the parent's space.
  const engine::Vec3 wanted = parent->InverseTransformPoint(engine::Vec3(screenPoint.x, screenPoint.y, 0.f));
  // Only the difference is applied, which keeps the result independent of the anchors: wanted
  // (300, 200), now (250, 180) and anchored (50, -20) give (100, 0).
  const engine::Vec3 now = base->localPosition();
  return base->anchoredPosition() + engine::Vec2(wanted.x - now.x, wanted.y - now.y);
}

void UIElementJoystick::SetHandle(const engine::Vec2& normalizedOffset) {
  engine::RectTransform* handle = _joystickHandleRT.Get();
  const engine::RectTransform* zone = _handleZone.Get();
  if (!handle || !zone) return;
  // Half the zone's height is the reach on both axes: height 200 and offset (0.6, 0.8) put the
  // handle at (60, 80). The length is not clamped here.
  const engine::Vec2 offset = normalizedOffset * (zone->rect().height * 0.5f);
  handle->SetLocalPosition(engine::Vec3(offset.x, offset.y, 0.f));
}

}  // namespace game
