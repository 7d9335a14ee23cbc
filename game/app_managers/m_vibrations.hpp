#pragma once
// MVibrations: haptic feedback through the haptics service, with parameters from VibrationsConfig.
//
// Off until the saved vibration switch (MData::VibrationEnabled) arrives, then follows it. Every click
// of a button bound by a UI entity plays the UIButtonClick feedback. A device with haptic patterns plays
// the entry's kind, never skipped. Any other device vibrates: the entry's own duration and strength when
// it uses custom values, else a 10 ms tick at amplitude 10 that is skipped when the previous request of
// this kind of device came 0.011 s or less before (game time) — a request moves that reference time
// even when it was skipped or custom, so a rapid burst gives one tick.

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/configs/vibrations_config.hpp"
#include "game/configs/vibrations_types.hpp"

namespace game {

class MVibrations final : public corvane::Manager<MVibrations> {
  ENGINE_OBJECT(MVibrations, corvane::Manager<MVibrations>)

 public:
  // Game seconds within which a second plain tick is skipped; the tick itself.
  static constexpr double MIN_TICK_INTERVAL = 0.011;
  static constexpr int TICK_DURATION = 10;
  static constexpr int TICK_AMPLITUDE = 10;

  engine::ObservableValue<bool> VibrationsEnabled{false};

  // Scene settings, read at each initialisation.
  engine::AssetRef<VibrationsConfig> _vibrationsConfig;
  // Logs every played vibration.
  bool _enableLog = false;

  void PlayVibration(VibrationsTypes vibrationType);

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;
  void OnManagerDisable() override {}

 private:
  // Game time of the last request played without patterns.
  double _lastVibrationStartTime = 0.0;
};

}  // namespace game
