#pragma once
// Makes the game's sound clips from a few parameters, so the game ships no recorded samples. Every
// clip is mono 44.1 kHz, normalised to its gain (peak below full scale, so nothing clips), and starts
// and ends at silence. Deterministic: the same parameters give the same samples.

#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/enum_traits.hpp"

namespace engine {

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

struct MusicParameters {
  // Beats per minute, 4 beats a bar.
  float tempo = 84.f;
  // A whole number of 4-bar phrases; 16 bars at 84 bpm is about 46 seconds before it repeats.
  int bars = 16;
  // Key note in Hz (G3).
  float rootHz = 196.f;
  float gain = 0.5f;
  std::uint32_t seed = 7;
};

class AudioSynthesiser {
 public:
  static constexpr int kSampleRate = 44100;

  // Throws std::invalid_argument naming the parameter when it is outside its range (pitch 0.25..4,
  // length 0.25..4, gain 0..0.98).
  static AssetRef<AudioClip> Make(SynthSound sound, const SynthParameters& parameters = {});

  // A gentle looping bed: soft pad chords, a plucked bass and a sparse melody over several phrases that
  // vary. The clip is one exact loop: note tails and filter state run across the end into the start, so
  // the seam has no click. Throws std::invalid_argument for tempo outside 40..200, bars not a positive
  // multiple of 4 (at most 64), rootHz outside 55..880, gain outside 0..0.98.
  static AssetRef<AudioClip> MusicBed(const MusicParameters& parameters = {});
};

}  // namespace engine
