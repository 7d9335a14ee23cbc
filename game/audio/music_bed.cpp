#include "game/audio/music_bed.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/audio/audio_synthesiser.hpp"
#include "game/audio/parameter_check.hpp"

namespace game {

namespace {
using Synth = engine::AudioSynthesiser;
constexpr double kRate = Synth::kSampleRate;
}  // namespace

engine::AssetRef<engine::AudioClip> MusicBed::Make(const MusicParameters& p) {
  CheckParameter(p.tempo >= 40.f && p.tempo <= 200.f, "tempo", "40..200");
  CheckParameter(p.bars >= 4 && p.bars <= 64 && p.bars % 4 == 0, "bars", "a multiple of 4 in 4..64");
  CheckParameter(p.rootHz >= 55.f && p.rootHz <= 880.f, "rootHz", "55..880");
  CheckParameter(p.gain >= 0.f && p.gain <= 0.98f, "gain", "0..0.98");

  // Whole samples per beat, so the loop is an exact number of beats.
  const auto beatSamples = static_cast<std::size_t>(std::llround(kRate * 60.0 / p.tempo));
  const double beat = static_cast<double>(beatSamples) / kRate;
  const double bar = 4.0 * beat;
  std::vector<float> buf(beatSamples * 4u * static_cast<std::size_t>(p.bars), 0.f);
  Synth::Random rng(p.seed);

  // Chords as semitones above the key note, four per phrase; the last phrase turns back to the first.
  using Chord = std::array<int, 3>;
  const Chord I{0, 4, 7}, ii{2, 5, 9}, iii{4, 7, 11}, IV{5, 9, 12}, V{7, 11, 14}, vi{9, 12, 16};
  const std::array<std::array<Chord, 4>, 4> phrases{{{I, vi, IV, V}, {I, iii, ii, V}, {vi, IV, I, V}, {IV, I, ii, V}}};
  // Melody notes: the major pentatonic over two octaves.
  const int pentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  constexpr int kScaleSize = 10;
  // How busy the melody is, phrase by phrase: the bed breathes instead of droning.
  const float density[] = {0.3f, 0.45f, 0.18f, 0.38f};

  int melodyIndex = 4;
  for (int b = 0; b < p.bars; ++b) {
    const int phrase = (b / 4) % 4;
    const Chord& chord = phrases[static_cast<std::size_t>(phrase)][static_cast<std::size_t>(b % 4)];
    const double t0 = b * bar;

    // Pad: the chord, slow to swell, held past the bar line into the next chord.
    for (int note : chord) {
      for (double detune : {1.0, 1.0035}) {
        Synth::Note n;
        n.start = t0;
        n.freq = Synth::Semitones(p.rootHz, note % 12 + (note >= 12 ? 12 : 0));
        n.amp = detune == 1.0 ? 0.10f : 0.06f;
        n.attack = 0.9 * beat;
        n.hold = bar;
        n.release = 1.5 * beat;
        n.freq *= detune;
        n.partials = {1.f, 0.25f, 0.08f, 0.f};
        Synth::AddNote(buf, n, true);
      }
    }
    // Bass: the chord's root on beats 1 and 3.
    for (int hit = 0; hit < 2; ++hit) {
      Synth::Note n;
      n.start = t0 + hit * 2 * beat;
      n.freq = Synth::Semitones(p.rootHz / 2.0, chord[0] % 12);
      n.amp = 0.22f;
      n.attack = 0.01;
      n.decay = 0.55;
      n.hold = 1.7 * beat;
      n.release = 0.25 * beat;
      n.partials = {1.f, 0.45f, 0.12f, 0.f};
      n.partialDecay = {0.0, 0.3, 0.15, 0.0};
      Synth::AddNote(buf, n, true);
    }
    // Melody: eighth-note slots, each sounding by chance; a small step through the scale each time,
    // leaning to a chord tone on the strong beats.
    for (int slot = 0; slot < 8; ++slot) {
      if (rng.Unit() >= density[phrase]) continue;
      int step = rng.Below(5) - 2;
      melodyIndex = std::clamp(melodyIndex + step, 0, kScaleSize - 1);
      int semis = pentatonic[melodyIndex];
      if (slot % 4 == 0) {
        int best = chord[0];
        for (int c : chord)
          for (int oct : {0, 12})
            if (std::abs(c % 12 + oct - semis) < std::abs(best - semis)) best = c % 12 + oct;
        semis = best;
      }
      Synth::Note n;
      n.start = t0 + slot * 0.5 * beat;
      n.freq = Synth::Semitones(p.rootHz * 2.0, semis);
      n.amp = 0.11f + 0.03f * rng.Unit();
      n.attack = 0.006;
      n.decay = 0.4;
      n.hold = 0.45 * beat;
      n.release = 0.5 * beat;
      n.partials = {1.f, 0.22f, 0.07f, 0.f};
      n.partialDecay = {0.0, 0.2, 0.1, 0.0};
      Synth::AddNote(buf, n, true);
    }
  }
  Synth::LowPassLoop(buf, 3200.0);

  Synth::Normalise(buf, p.gain);
  return Synth::Clip("synth:MusicBed", std::move(buf));
}


}  // namespace game
