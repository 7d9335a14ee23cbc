#pragma once
// One entry of VibrationsConfig. Devices with haptic patterns play HapticType; the others vibrate for
// Duration milliseconds at Strength when UseCustom is set, else a short default tick.

#include "engine/core/fields.hpp"
#include "engine/platform/haptics.hpp"

namespace game {

struct VibrationParameters {
  engine::HapticKind HapticType = engine::HapticKind::None;
  bool UseCustom = false;
  // Milliseconds.
  int Duration = 0;
  // Amplitude on the device's scale (1..255).
  int Strength = 0;

  void VisitFields(engine::FieldVisitor& v) {
    v.Field("HapticType", HapticType);
    v.Field("UseCustom", UseCustom);
    v.Field("Duration", Duration);
    v.Field("Strength", Strength);
  }
};

}  // namespace game
