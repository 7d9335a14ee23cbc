/*
 * Passes pointer clicks to onClick while enabled, and links the button to its optional transition
 * on first initialisation.
 */
#include "game/ui/kit/ui_button.hpp"

#include "engine/core/scene_object.hpp"
#include "game/ui/kit/ui_button_transition.hpp"

namespace game {

void UIButton::VisitFields(engine::FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("isEnable", isEnable);
}

void UIButton::Initialize() {
  // A repeated call must not initialise the transition again, which could take a new resting
  // state.
  if (isInit) return;
  buttonTransition = gameObject().GetComponentDerived<UIButtonTransition>();
  if (UIButtonTransition* transition = buttonTransition.Get()) transition->Initialize(*this);
  rectTr = gameObject().transformAs<engine::RectTransform>();
  isInit = true;
}

void UIButton::OnPointerClick(engine::PointerEventData& /*e*/) {
  if (isEnable) onClick.Invoke();
}

}  // namespace game
