/*
 * Turns a vibration type into at most one call on the haptics service. A request passes the on/off
 * switch, then the config lookup, then a choice by what the device supports. Start-up ties the
 * switch to the saved setting first and button clicks to PlayVibration second, each after its
 * manager has been looked up.
 */
#include "game/app_managers/m_vibrations.hpp"

#include <string>

#include "engine/core/time.hpp"
#include "engine/platform/haptics.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_managers/m_data.hpp"

namespace game {

void MVibrations::VisitFields(engine::FieldVisitor& v) {
  Manager<MVibrations>::VisitFields(v);
  v.Field("_vibrationsConfig", _vibrationsConfig);
  v.Field("_enableLog", _enableLog);
}

engine::Task<> MVibrations::ManagerInitialization() {
  if (!_vibrationsConfig) {
    LogError("VibrationsConfig is not stated");
    LogError("Couldn't initialize due to errors");
    AbortRegistration();
    co_return;
  }

  const SetUp stillOurs = CurrentSetUp();

  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (!stillOurs) co_return;
  // Without saved progress (its lookup timed out, with its own error lines) vibration stays off.
  if (data) {
    // Subscribing delivers the saved value at once, so the switch is right before the wait for the
    // UI manager begins.
    LifetimeDisposables.Add(
        data->VibrationEnabled.Subscribe([this](const bool& enabled) { VibrationsEnabled = enabled; }));
  }

  corvane::UIManager* ui = co_await corvane::Managers::ResolveAsync<corvane::UIManager>();
  if (!stillOurs) co_return;
  if (ui) {
    LifetimeDisposables.Add(
        ui->UiButtonClicked.Subscribe([this] { PlayVibration(VibrationsTypes::UIButtonClick); }));
  }
}

void MVibrations::PlayVibration(VibrationsTypes vibrationType) {
  // With the switch off the request ends before the lookup, so a type missing from the config is
  // logged only while vibration is on.
  if (!VibrationsEnabled.Value() || !_vibrationsConfig) return;
  auto entry = _vibrationsConfig->Vibrations.find(vibrationType);
  if (entry == _vibrationsConfig->Vibrations.end()) {
    LogError(std::string(engine::EnumName(vibrationType)) + " vibration is missing");
    return;
  }
  const VibrationParameters& p = entry->second;
  engine::Haptics& haptics = engine::Haptics::Current();
  if (haptics.SupportsPatterns()) {
    haptics.Play(p.HapticType);
  } else {
    const double now = engine::Time::time();
    if (p.UseCustom) {
      haptics.Vibrate(p.Duration, p.Strength);
    } else if (now - _lastVibrationStartTime > MIN_TICK_INTERVAL) {
      haptics.Vibrate(TICK_DURATION, TICK_AMPLITUDE);
    }
    // Moved by skipped ticks too. After a tick played at 5.000 s, one at 5.008 is skipped, one at
    // 5.016 is skipped as well (0.008 after the last request), and one at 5.030 plays.
    _lastVibrationStartTime = now;
  }
  if (_enableLog) Log("Played " + std::string(engine::EnumName(vibrationType)) + " vibration");
}

}  // namespace game
