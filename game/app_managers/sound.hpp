#pragma once
// The static way game code plays music and effects: through the registered MSound, or an error line
// when there is none (not registered yet, or its initialisation failed).

#include "game/configs/sound_types.hpp"

namespace game {

class Sound {
 public:
  Sound() = delete;

  static void PlaySound(SoundTypes soundType);
  static void PlayMusic(MusicTypes musicType);
};

}  // namespace game
