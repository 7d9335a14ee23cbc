#pragma once
// The synthesiser's building blocks, from which the game makes its sound clips so that it ships no
// recorded samples: notes of up to four harmonic partials with their envelope, mixed into a buffer (a
// seamless loop if asked), a low-pass that keeps a loop's seam smooth, ends ramped to silence and a peak
// level. Buffers are mono at kSampleRate. Deterministic: the same calls give the same samples on every
// compiler and standard library.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class AudioSynthesiser {
 public:
  static constexpr int kSampleRate = 44100;

  // xorshift32: the same numbers everywhere, unlike the standard library's distributions.
  struct Random {
    std::uint32_t s;
    explicit Random(std::uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next() {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      return s;
    }
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.f; }  // 0..1
    float Signed() { return Unit() * 2.f - 1.f; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  };

  // A note made of up to four harmonic partials, each decaying on its own.
  struct Note {
    double start = 0.0;  // seconds
    double hold = 0.0;   // seconds until the release begins
    double freq = 440.0;
    float amp = 1.f;
    double attack = 0.005;
    double decay = 0.0;  // exponential time constant; 0 = sustained
    double release = 0.05;
    std::array<float, 4> partials{1.f, 0.f, 0.f, 0.f};
    // Extra decay of partial k: high partials die first, as in a plucked string.
    std::array<double, 4> partialDecay{0.0, 0.0, 0.0, 0.0};
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;  // fraction of the frequency
  };

  // `seconds` of silence to mix into.
  static std::vector<float> Silence(double seconds);
  // Adds the note into `buffer`; with `wrap` the part past the end continues at the start (a seamless
  // loop), without it the part past the end is dropped.
  static void AddNote(std::vector<float>& buffer, const Note& note, bool wrap);
  // Removes any constant offset, ramps the ends (seconds) so the clip starts and stops at silence, then
  // normalises to `gain`.
  static void Finish(std::vector<float>& buffer, float gain, double fadeIn, double fadeOut);
  // Scales the buffer so that its peak is `gain` (silence stays silence).
  static void Normalise(std::vector<float>& buffer, float gain);
  // A one-pole low-pass at cutoffHz, run twice around the loop so that the filter's state at the start
  // is the state it has at the end: no step at the seam.
  static void LowPassLoop(std::vector<float>& buffer, double cutoffHz);
  // The same two passes in pieces, for work spread over frames: the coefficient, then a pass over each
  // piece in order carrying the filter's state `y` (start at 0; `write` false for the first pass around
  // the loop, true for the second). Pieces of any size give LowPassLoop's samples exactly.
  static double LowPassCoefficient(double cutoffHz);
  static void LowPassPiece(std::span<float> piece, double coefficient, double& y, bool write);
  // Normalise in pieces: the peak of every piece (the largest wins), then each piece scaled by
  // NormaliseScale(peak, gain).
  static float Peak(std::span<const float> piece);
  static float NormaliseScale(float peak, float gain);
  static void Scale(std::span<float> piece, float scale);
  // The frequency `semitones` above `base` (below, when negative), equal temperament.
  static double Semitones(double base, double semitones);
  // A clip of the buffer, mono at kSampleRate.
  static AssetRef<AudioClip> Clip(std::string name, std::vector<float> buffer);
};

}  // namespace engine
