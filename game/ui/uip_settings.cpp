/*
 * Runs the settings panel's folding part and its switches. OnCreation finds the saved settings and
 * binds the icon colours to them; OnShowEnd binds the buttons for the showing. A switch click only
 * flips the saved value, and the icon follows through its subscription, so a change made elsewhere
 * recolours it as well.
 */
#include "game/ui/uip_settings.hpp"

#include "framework/core/managers/managers.hpp"
#include "framework/core/operations/operations.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_operations/show_rate_us_operation.hpp"
#include "game/ui/back_button.hpp"
#include "game/ui/bind_click.hpp"

namespace game {
namespace {

// The colours are copied into the callback, so changing the panel's colour fields later has no
// effect on a bound icon. A null icon is skipped on each change.
void FollowSwitch(engine::SubscriptionBag& bag, const engine::ObservableValue<bool>& value,
                  engine::Image* icon, engine::Color enabled, engine::Color disabled) {
  engine::Ref<engine::Image> target(icon);
  bag.Add(value.Subscribe([target, enabled, disabled](const bool& on) {
    if (engine::Image* i = target.Get()) i->SetColor(on ? enabled : disabled);
  }));
}

}  // namespace

void UIPSettings::VisitFields(engine::FieldVisitor& v) {
  corvane::UIWindowDependentPanel::VisitFields(v);
  v.Field("_settingsButton", _settingsButton);
  v.Field("_openedPart", _openedPart);
  v.Field("_soundButton", _soundButton);
  v.Field("_soundIcon", _soundIcon);
  v.Field("_vibrationButton", _vibrationButton);
  v.Field("_vibrationIcon", _vibrationIcon);
  v.Field("_rateUsButton", _rateUsButton);
  v.Field("_enabledIconColor", _enabledIconColor);
  v.Field("_disabledIconColor", _disabledIconColor);
}

engine::Task<> UIPSettings::OnCreation() {
  engine::Ref<UIPSettings> self(this);
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  // The panel may be gone after the wait; the members below are only touched if it still exists.
  if (!self) co_return;
  _data = data;
  if (!data) {
    LogError("The saved settings were not found: the switches do nothing.");
    co_return;
  }
  // The sound switch is optional: without its button the sound icon keeps its own colour.
  if (_soundButton)
    FollowSwitch(iconBindings_, data->SoundEnabled, _soundIcon.Get(), _enabledIconColor, _disabledIconColor);
  FollowSwitch(iconBindings_, data->VibrationEnabled, _vibrationIcon.Get(), _enabledIconColor,
               _disabledIconColor);
}

void UIPSettings::OnShowBegin() {
  SetOpened(false);
}

void UIPSettings::OnShowEnd() {
  engine::Ref<UIPSettings> self(this);
  engine::SubscriptionBag& bag = ShowtimeDisposables();
  if (engine::Button* settings = _settingsButton.Get()) {
    bag.Add(BindClick(*settings, [self] {
      // Reads the state at click time, so each click reverses whatever the back button or an
      // earlier click left.
      if (UIPSettings* p = self.Get()) p->SetOpened(!p->_isOpened);
    }));
  }
  if (engine::Button* sound = _soundButton.Get()) {
    bag.Add(BindClick(*sound, [self] {
      UIPSettings* p = self.Get();
      // Until the saved settings are found, a click does nothing. Assigning to the observable
      // value is what triggers the icon's recolouring.
      if (p && p->_data) p->_data->SoundEnabled = !p->_data->SoundEnabled.Value();
    }));
  }
  if (engine::Button* vibration = _vibrationButton.Get()) {
    bag.Add(BindClick(*vibration, [self] {
      UIPSettings* p = self.Get();
      if (p && p->_data) p->_data->VibrationEnabled = !p->_data->VibrationEnabled.Value();
    }));
  }
  if (engine::Button* rate = _rateUsButton.Get())
    bag.Add(BindClick(*rate, [] { corvane::Operations::Run<ShowRateUsOperation>().Forget(); }));
  // Returns true only when the press folded the part; with the part already folded the handler
  // changes nothing and returns false.
  bag.Add(BackButton::Subscribe([self] {
    UIPSettings* p = self.Get();
    if (!p || !p->_isOpened) return false;
    p->SetOpened(false);
    return true;
  }));
}

void UIPSettings::SetOpened(bool opened) {
  // The flag is kept even when no part is assigned, so IsOpened() and the back button still follow
  // the clicks.
  _isOpened = opened;
  if (engine::SceneObject* part = _openedPart.Get()) part->SetActive(opened);
}

}  // namespace game
