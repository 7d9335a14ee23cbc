#pragma once
// The game's sound effects, made by the engine's synthesiser from a few parameters: the button click,
// the silenced shot, the jump onto a perch, the rope's swoosh and the round-end stings. Every clip is
// mono 44.1 kHz, normalised to its gain (peak below full scale, so nothing clips), and starts and ends at
// silence. Deterministic: the same parameters give the same samples.

#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/enum_traits.hpp"

namespace game {

ENGINE_ENUM(SynthSound, Click, Shot, Jump, RopeSwoosh, WinSting, LoseSting)

struct SynthParameters {
  // Frequency factor (1 = the designed sound, 2 = an octave up).
  float pitch = 1.f;
  // Duration factor.
  float length = 1.f;
  // Peak level, 0..0.98.
  float gain = 0.8f;
  std::uint32_t seed = 1;
};

class SoundRecipes {
 public:
  // Throws std::invalid_argument naming the parameter when it is outside its range (pitch 0.25..4,
  // length 0.25..4, gain 0..0.98).
  static engine::AssetRef<engine::AudioClip> Make(SynthSound sound, const SynthParameters& parameters = {});
  // Make's parameter check alone.
  static void Check(const SynthParameters& parameters);
};

}  // namespace game
