#pragma once
// The game's music, made by the engine's synthesiser: a gentle looping bed of soft pad chords, a plucked
// bass and a sparse melody over several phrases that vary. The clip is one exact loop: note tails and
// filter state run across the end into the start, so the seam has no click.

#include <cstdint>

#include "engine/audio/audio_clip.hpp"

namespace game {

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

class MusicBed {
 public:
  // Throws std::invalid_argument for tempo outside 40..200, bars not a positive multiple of 4 (at most
  // 64), rootHz outside 55..880, gain outside 0..0.98.
  static engine::AssetRef<engine::AudioClip> Make(const MusicParameters& parameters = {});
};

}  // namespace game
