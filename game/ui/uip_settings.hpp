#pragma once
// The settings panel: a settings button that folds a small part open and shut; in it, a sound switch
// (optional), a vibration switch and a rate-us button. The switches flip the saved settings; the icons
// show them by colour from the panel's creation on, shown or not. The panel always shows folded, and its
// click bindings live only while it is shown (the entity's own click-sound binding comes first, so the
// click sounds with the switches as they were before the press).
//
// While unfolded, the phone's back button folds it.

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/ui/ui_panel.hpp"

namespace game {

class MData;

class UIPSettings final : public corvane::UIWindowDependentPanel {
  ENGINE_OBJECT(UIPSettings, corvane::UIWindowDependentPanel)

 public:
  engine::Task<> OnCreation() override;
  void OnShowBegin() override;
  void OnShowEnd() override;
  void VisitFields(engine::FieldVisitor& v) override;

  bool IsOpened() const { return _isOpened; }

 private:
  void SetOpened(bool opened);

  engine::Ref<engine::Button> _settingsButton;
  engine::Ref<engine::SceneObject> _openedPart;
  engine::Ref<engine::Button> _soundButton;
  engine::Ref<engine::Image> _soundIcon;
  engine::Ref<engine::Button> _vibrationButton;
  engine::Ref<engine::Image> _vibrationIcon;
  engine::Ref<engine::Button> _rateUsButton;
  engine::Color _enabledIconColor{1.f, 1.f, 1.f, 1.f};
  engine::Color _disabledIconColor{0.5f, 0.5f, 0.5f, 1.f};
  MData* _data = nullptr;
  bool _isOpened = false;
  // The icon colours follow the saved switches for as long as the panel exists.
  engine::SubscriptionBag iconBindings_;
};

}  // namespace game
