#pragma once
// How a UIButton looks while pressed: the base class receives the presses on its object and does
// nothing with them; its subclasses animate. The button hands itself over when it initialises.

#include "engine/core/behaviour.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/pointer_handlers.hpp"

namespace game {

class UIButton;

class UIButtonTransition : public engine::Behaviour,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler {
  ENGINE_OBJECT(UIButtonTransition, engine::Behaviour)

 public:
  virtual void Initialize(UIButton& button);
  void OnPointerDown(engine::PointerEventData& /*e*/) override {}
  void OnPointerUp(engine::PointerEventData& /*e*/) override {}

  UIButton* Button() const;

 protected:
  engine::Ref<UIButton> button;
};

}  // namespace game
