#pragma once
// The standard button: a click event and a colour tint of its target graphic (normal, pressed,
// disabled), faded over fadeDuration of unscaled time. Clicks reach onClick only while the button is
// interactable (its own flag and every canvas group above it).

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer_handlers.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

struct ColorBlock {
  Color normalColor{1.f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;
  float fadeDuration = 0.1f;
  void VisitFields(FieldVisitor& v) {
    v.Field("normalColor", normalColor);
    v.Field("highlightedColor", highlightedColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("colorMultiplier", colorMultiplier);
    v.Field("fadeDuration", fadeDuration);
  }
};

class Button : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
  ENGINE_OBJECT(Button, Behaviour)

 public:
  UiEvent<> onClick;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // Own flag and the canvas groups above.
  bool IsInteractable() const;
  // The tinted graphic; the graphic on the same object unless set.
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) { target_ = g; }
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c) { colors_ = c; }
  bool isPressed() const { return pressed_; }

  // Programmatic click (same checks as a pointer click).
  void Press();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  Color TargetTint() const;
  bool interactable_ = true;
  Ref<Graphic> target_;
  ColorBlock colors_;
  bool pressed_ = false;
  Color from_{1.f};
  Color current_{1.f};
  Color to_{1.f};
  float fadeElapsed_ = 0.f;
};

}  // namespace engine
