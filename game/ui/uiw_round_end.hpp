#pragma once
// The round-end window: the win or the lose variant, the number of the level just played, and a continue
// button that returns to the main menu. The phone's back button does what continue does. A showing
// leaves for the menu once, however many presses arrive while the menu is being built.

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/ui/ui_window.hpp"

namespace game {

class MData;

class UIWRoundEnd final : public corvane::UIWindow {
  ENGINE_OBJECT(UIWRoundEnd, corvane::UIWindow)

 public:
  // "LEVEL N": the number, from 1, of the level just played, given the saved level as it stands when
  // the window shows (a win has already advanced it).
  static std::string LevelText(int savedLevel, bool victory);

  // The way to open this window.
  engine::Task<> Open(bool victory);
  // Bound to the continue button.
  void OnContinueButtonClick();

  engine::Task<> OnCreation() override;
  void OnShowBegin() override;
  void OnShowEnd() override;
  void VisitFields(engine::FieldVisitor& v) override;

  bool victory() const { return _victory; }

 private:
  engine::Ref<engine::SceneObject> _winVariant;
  engine::Ref<engine::SceneObject> _loseVariant;
  engine::Ref<engine::Text> _winLevelText;
  engine::Ref<engine::Text> _loseLevelText;
  engine::Ref<engine::Button> _continueButton;
  MData* _data = nullptr;
  bool _victory = false;
  bool _leaving = false;
  engine::SubscriptionBag continueBinding_;
};

}  // namespace game
