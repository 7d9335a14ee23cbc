#pragma once
// The static way game code asks for haptic feedback: through the registered MVibrations, or an error
// line when there is none (not registered yet, or its initialisation failed).

#include "game/configs/vibrations_types.hpp"

namespace game {

class Vibrations {
 public:
  Vibrations() = delete;

  static void PlayVibration(VibrationsTypes vibrationType);
};

}  // namespace game
