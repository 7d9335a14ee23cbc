#include "game/audio/music_bed.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/audio/audio_synthesiser.hpp"
#include "game/audio/parameter_check.hpp"

namespace game {

namespace {
using Synth = engine::AudioSynthesiser;
constexpr double kRate = Synth::kSampleRate;
constexpr double kCutoffHz = 3200.0;
// Samples of one piece of a pass over the buffer: well under a millisecond each.
constexpr std::size_t kPassPiece = 1u << 16;
// Bump when what the description covers changes meaning (it is a cache key).
constexpr int kDescriptionVersion = 1;

// FNV-1a, 64-bit, over the bytes of each value in turn (never over a struct: padding is not data).
class Fnv {
 public:
  template <class T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) h_ = (h_ ^ b) * 0x100000001b3ull;
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

void AddNote(Fnv& h, const Synth::Note& n) {
  h.Add(n.start);
  h.Add(n.hold);
  h.Add(n.freq);
  h.Add(n.amp);
  h.Add(n.attack);
  h.Add(n.decay);
  h.Add(n.release);
  for (float v : n.partials) h.Add(v);
  for (double v : n.partialDecay) h.Add(v);
  h.Add(n.vibratoHz);
  h.Add(n.vibratoDepth);
}

// The synthesiser's output for a short looping phrase using every step the bed uses: a change to how
// notes, the filter or the level are computed shows here.
std::uint64_t SynthesiserProbe() {
  static const std::uint64_t probe = [] {
    std::vector<float> buf(4096, 0.f);
    Synth::Note n;
    n.start = 0.08;
    n.freq = 311.0;
    n.amp = 0.4f;
    n.attack = 0.01;
    n.decay = 0.05;
    n.hold = 0.06;
    n.release = 0.03;
    n.partials = {1.f, 0.3f, 0.1f, 0.05f};
    n.partialDecay = {0.0, 0.02, 0.01, 0.005};
    Synth::AddNote(buf, n, true);
    Synth::LowPassLoop(buf, kCutoffHz);
    Synth::Normalise(buf, 0.5f);
    Fnv h;
    for (float s : buf) h.Add(s);
    return h.value();
  }();
  return probe;
}

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string Exact(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

std::string Describe(const MusicParameters& p, std::size_t samples, const std::vector<Synth::Note>& notes) {
  Fnv h;
  for (const Synth::Note& n : notes) AddNote(h, n);
  return "MusicBed/" + std::to_string(kDescriptionVersion) + " rate=" + std::to_string(Synth::kSampleRate) +
         " tempo=" + Exact(p.tempo) + " bars=" + std::to_string(p.bars) + " rootHz=" + Exact(p.rootHz) +
         " gain=" + Exact(p.gain) + " seed=" + std::to_string(p.seed) + " samples=" + std::to_string(samples) +
         " notes=" + std::to_string(notes.size()) + ":" + Hex(h.value()) + " cutoff=" + Exact(kCutoffHz) +
         " probe=" + Hex(SynthesiserProbe());
}
}  // namespace

MusicBedSynthesis::MusicBedSynthesis(const MusicParameters& p) : parameters_(p) {
  CheckParameter(p.tempo >= 40.f && p.tempo <= 200.f, "tempo", "40..200");
  CheckParameter(p.bars >= 4 && p.bars <= 64 && p.bars % 4 == 0, "bars", "a multiple of 4 in 4..64");
  CheckParameter(p.rootHz >= 55.f && p.rootHz <= 880.f, "rootHz", "55..880");
  CheckParameter(p.gain >= 0.f && p.gain <= 0.98f, "gain", "0..0.98");

  // Whole samples per beat, so the loop is an exact number of beats.
  const auto beatSamples = static_cast<std::size_t>(std::llround(kRate * 60.0 / p.tempo));
  const double beat = static_cast<double>(beatSamples) / kRate;
  const double bar = 4.0 * beat;
  sampleCount_ = beatSamples * 4u * static_cast<std::size_t>(p.bars);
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
        notes_.push_back(n);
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
      notes_.push_back(n);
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
      notes_.push_back(n);
    }
  }
  lowPass_ = Synth::LowPassCoefficient(kCutoffHz);
  description_ = Describe(p, sampleCount_, notes_);
}

engine::AssetRef<engine::AudioClip> MusicBed::Make(const MusicParameters& p) {
  MusicBedSynthesis synthesis(p);
  synthesis.Run(std::chrono::steady_clock::time_point::max());
  return Synth::Clip("synth:MusicBed", synthesis.TakeSamples());
}

bool MusicBedSynthesis::Run(std::chrono::steady_clock::time_point deadline) {
  if (stage_ == Stage::Finished) return true;
  if (buffer_.empty()) buffer_.assign(sampleCount_, 0.f);
  do {
    if (!Piece()) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool MusicBedSynthesis::Piece() {
  const std::size_t n = buffer_.size();
  const auto span = [&](std::size_t length) {
    const std::size_t count = std::min(length, n - next_);
    std::span<float> piece(buffer_.data() + next_, count);
    next_ += count;
    return piece;
  };
  const auto nextStage = [&](Stage stage) {
    if (next_ < (stage_ == Stage::Notes ? notes_.size() : n)) return;
    stage_ = stage;
    next_ = 0;
  };
  switch (stage_) {
    case Stage::Notes:
      if (next_ < notes_.size()) Synth::AddNote(buffer_, notes_[next_++], true);
      nextStage(Stage::LowPassWarm);
      break;
    case Stage::LowPassWarm:
      Synth::LowPassPiece(span(kPassPiece), lowPass_, lowPassState_, false);
      nextStage(Stage::LowPassWrite);
      break;
    case Stage::LowPassWrite:
      Synth::LowPassPiece(span(kPassPiece), lowPass_, lowPassState_, true);
      nextStage(Stage::Peak);
      break;
    case Stage::Peak:
      peak_ = std::max(peak_, Synth::Peak(span(kPassPiece)));
      nextStage(Stage::Scale);
      if (stage_ == Stage::Scale) scale_ = Synth::NormaliseScale(peak_, parameters_.gain);
      break;
    case Stage::Scale:
      Synth::Scale(span(kPassPiece), scale_);
      nextStage(Stage::Finished);
      break;
    case Stage::Finished:
      break;
  }
  return stage_ != Stage::Finished;
}

std::vector<float> MusicBedSynthesis::TakeSamples() {
  if (stage_ != Stage::Finished) throw std::logic_error("MusicBedSynthesis::TakeSamples: the synthesis has not finished");
  return std::move(buffer_);
}


}  // namespace game
