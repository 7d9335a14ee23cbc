/*
 * Keeps the button given to Initialize; until then Button() returns null.
 */
#include "game/ui/kit/ui_button_transition.hpp"

#include "game/ui/kit/ui_button.hpp"

namespace game {

void UIButtonTransition::Initialize(UIButton& button) {
  this->button = &button;
}

UIButton* UIButtonTransition::Button() const {
  return button.Get();
}

}  // namespace game
