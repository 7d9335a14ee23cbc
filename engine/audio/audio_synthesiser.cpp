#include "engine/audio/audio_synthesiser.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr double kRate = AudioSynthesiser::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// xorshift32: the same numbers on every compiler and standard library.
struct Rng {
  std::uint32_t s;
  explicit Rng(std::uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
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
  double decay = 0.0;    // exponential time constant; 0 = sustained
  double release = 0.05;
  std::array<float, 4> partials{1.f, 0.f, 0.f, 0.f};
  // Extra decay of partial k: high partials die first, as in a plucked string.
  std::array<double, 4> partialDecay{0.0, 0.0, 0.0, 0.0};
  double vibratoHz = 0.0;
  double vibratoDepth = 0.0;  // fraction of the frequency
};

// The note's envelope, sample by sample, computed once for all its partials.
void Envelope(const Note& n, std::size_t total, std::vector<double>& env) {
  env.resize(total);
  const double decayStep = n.decay > 0 ? std::exp(-1.0 / (n.decay * kRate)) : 1.0;
  const auto attackEnd = static_cast<std::size_t>(n.attack * kRate);
  const auto holdEnd = static_cast<std::size_t>(n.hold * kRate);
  const double releaseLen = std::max(1.0, n.release * kRate);
  double d = 1.0;
  for (std::size_t i = 0; i < total; ++i) {
    // Smoothstep attack: no corner at the note's start.
    double x = i < attackEnd ? static_cast<double>(i) / static_cast<double>(attackEnd) : 1.0;
    double a = x * x * (3.0 - 2.0 * x);
    double r = 1.0;
    if (i > holdEnd) {
      r = std::max(0.0, 1.0 - static_cast<double>(i - holdEnd) / releaseLen);
      r *= r;
    }
    env[i] = a * d * r;
    d *= decayStep;
  }
}

// Adds the note into `buf`; with `wrap` the part past the end continues at the start (a seamless loop).
void AddNote(std::vector<float>& buf, const Note& n, bool wrap) {
  const auto total = static_cast<std::size_t>((n.hold + n.release) * kRate);
  const auto first = static_cast<std::size_t>(std::llround(n.start * kRate));
  const std::size_t size = buf.size();
  thread_local std::vector<double> env;
  Envelope(n, total, env);

  // One rotating phasor per partial: exact frequencies at four multiplies a sample each.
  struct Partial {
    double amp, extra, extraStep, w, cw, sw, re, im;
  };
  // Unused slots stay silent (amp 0) on a still phasor.
  std::array<Partial, 4> parts{};
  for (Partial& p : parts) p = {0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0};
  int count = 0;
  for (int k = 0; k < 4; ++k) {
    const double f = n.freq * (k + 1);
    if (n.partials[k] == 0.f || f >= kRate * 0.45) continue;
    Partial& p = parts[static_cast<std::size_t>(count++)];
    p.amp = n.amp * n.partials[k];
    p.extra = 1.0;
    p.extraStep = n.partialDecay[k] > 0 ? std::exp(-1.0 / (n.partialDecay[k] * kRate)) : 1.0;
    p.w = kTwoPi * f / kRate;
    p.cw = std::cos(p.w);
    p.sw = std::sin(p.w);
    p.re = 1.0;
    p.im = 0.0;
  }
  std::size_t i = 0;
  while (i < total) {
    // Runs of samples that need no wrap test, no vibrato update and no renormalisation.
    std::size_t at = first + i;
    if (at >= size) {
      if (!wrap) break;
      at %= size;
    }
    std::size_t run = std::min({total - i, size - at, std::size_t{256}});
    if (n.vibratoDepth != 0.0) {
      double t = static_cast<double>(i) / kRate;
      double vib = 1.0 + n.vibratoDepth * std::sin(kTwoPi * n.vibratoHz * t) * std::min(1.0, t / 0.15);
      for (int k = 0; k < count; ++k) {
        parts[k].cw = std::cos(parts[k].w * vib);
        parts[k].sw = std::sin(parts[k].w * vib);
      }
    }
    // All partials advance together, held in locals so that they stay in registers: independent
    // rotations overlap in the CPU instead of waiting on one another.
    // Single precision, four lanes: one vector register per quantity. Renormalised every run, the
    // phasors keep their length; their frequencies are off by parts per million at most.
    alignas(16) float re[4], im[4], cw[4], sw[4], amp[4], ex[4], exs[4];
    for (std::size_t k = 0; k < 4; ++k) {
      re[k] = static_cast<float>(parts[k].re);
      im[k] = static_cast<float>(parts[k].im);
      cw[k] = static_cast<float>(parts[k].cw);
      sw[k] = static_cast<float>(parts[k].sw);
      amp[k] = static_cast<float>(parts[k].amp);
      ex[k] = static_cast<float>(parts[k].extra);
      exs[k] = static_cast<float>(parts[k].extraStep);
    }
    const double* e = env.data() + i;
    float* out = buf.data() + at;
    for (std::size_t j = 0; j < run; ++j) {
      float lane[4];
      for (std::size_t k = 0; k < 4; ++k) {
        lane[k] = amp[k] * ex[k] * im[k];
        ex[k] *= exs[k];
        float nre = re[k] * cw[k] - im[k] * sw[k];
        im[k] = re[k] * sw[k] + im[k] * cw[k];
        re[k] = nre;
      }
      out[j] += static_cast<float>(e[j]) * ((lane[0] + lane[1]) + (lane[2] + lane[3]));
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // Back on the unit circle, against rounding drift.
      double m = 1.0 / std::sqrt(double(re[k]) * re[k] + double(im[k]) * im[k]);
      parts[k].re = re[k] * m;
      parts[k].im = im[k] * m;
      parts[k].extra = ex[k];
    }
    i += run;
  }
}

double Semitones(double base, double semis) { return base * std::pow(2.0, semis / 12.0); }

// Ramps the ends so the clip starts and stops at silence, then scales it to `gain` at the peak.
void Finish(std::vector<float>& buf, float gain, double fadeIn, double fadeOut) {
  double mean = 0;
  for (float s : buf) mean += s;
  mean /= static_cast<double>(std::max<std::size_t>(1, buf.size()));
  const auto in = static_cast<std::size_t>(fadeIn * kRate);
  const auto out = static_cast<std::size_t>(fadeOut * kRate);
  const std::size_t n = buf.size();
  float peak = 0.f;
  for (std::size_t i = 0; i < n; ++i) {
    float g = 1.f;
    if (i < in) g *= static_cast<float>(i) / static_cast<float>(in);
    if (i + out >= n && out > 0) g *= static_cast<float>(n - 1 - i) / static_cast<float>(out);
    buf[i] = (buf[i] - static_cast<float>(mean)) * g;
    peak = std::max(peak, std::abs(buf[i]));
  }
  const float scale = peak > 0.f ? gain / peak : 0.f;
  for (float& v : buf) v *= scale;
}

// One-pole low-pass run twice around the loop, so the filter's state at the start is the state it has
// at the end: no step at the seam.
void LowPassLoop(std::vector<float>& buf, double cutoff) {
  const double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
  double y = 0.0;
  for (float s : buf) y += a * (s - y);
  for (float& s : buf) {
    y += a * (s - y);
    s = static_cast<float>(y);
  }
}

std::vector<float> Samples(double seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.f); }

std::vector<float> Click(const SynthParameters& p, Rng& rng) {
  const double d = 0.05 * p.length;
  auto buf = Samples(d);
  const double f = 1400.0 * p.pitch;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    double tone = std::sin(kTwoPi * f * t) + 0.35 * std::sin(kTwoPi * 2.01 * f * t);
    double env = std::exp(-t / (0.008 * p.length));
    double tick = rng.Signed() * std::exp(-t / 0.0015) * 0.4;
    buf[i] = static_cast<float>(tone * env + tick);
  }
  Finish(buf, p.gain, 0.0008, 0.01);
  return buf;
}

std::vector<float> Shot(const SynthParameters& p, Rng& rng) {
  const double d = 0.4 * p.length;
  auto buf = Samples(d);
  double low = 0.0, phase = 0.0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    double tn = t / p.length;
    // A burst of noise whose brightness falls fast: the muffled crack of a silenced gun.
    double cutoff = 250.0 + 5000.0 * std::exp(-tn / 0.025) * p.pitch;
    double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
    double white = rng.Signed();
    low += a * (white - low);
    double body = low * std::exp(-tn / 0.06) * 1.6;
    double crack = white * std::exp(-tn / 0.003) * 0.5;
    // A low thump that drops in pitch.
    double f = 110.0 * p.pitch * (0.55 + 0.45 * std::exp(-tn / 0.04));
    phase += kTwoPi * f / kRate;
    double thump = std::sin(phase) * std::exp(-tn / 0.07) * 0.9;
    buf[i] = static_cast<float>(body + crack + thump);
  }
  Finish(buf, p.gain, 0.0005, 0.03);
  return buf;
}

std::vector<float> Jump(const SynthParameters& p, Rng&) {
  const double d = 0.24 * p.length;
  auto buf = Samples(d);
  const double f0 = 220.0 * p.pitch, f1 = 660.0 * p.pitch;
  double phase = 0.0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    double u = t / d;
    double f = f0 * std::pow(f1 / f0, u);  // an upward glide, even in pitch
    phase += kTwoPi * f / kRate;
    double env = std::min(1.0, t / 0.006) * std::pow(1.0 - u, 1.5);
    buf[i] = static_cast<float>((std::sin(phase) + 0.3 * std::sin(2.0 * phase)) * env);
  }
  Finish(buf, p.gain, 0.002, 0.02);
  return buf;
}

std::vector<float> RopeSwoosh(const SynthParameters& p, Rng& rng) {
  const double d = 0.45 * p.length;
  auto buf = Samples(d);
  double low = 0.0, band = 0.0, phase = 0.0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    double u = t / d;
    // Noise through a band-pass sweeping upwards: air rushing past the line.
    double centre = 400.0 * p.pitch * std::pow(7.0, u);
    double f = 2.0 * std::sin(std::numbers::pi * std::min(centre, kRate / 6.0) / kRate);
    double high = rng.Signed() - low - 0.5 * band;
    band += f * high;
    low += f * band;
    double swell = std::pow(u, 0.8) * std::pow(1.0 - u, 1.6) * 4.0;
    // The short "thwip" of the line leaving.
    double thwipF = 800.0 * p.pitch * (1.0 + std::min(1.0, t / 0.08));
    phase += kTwoPi * thwipF / kRate;
    double thwip = std::sin(phase) * std::exp(-t / 0.03) * 0.35;
    buf[i] = static_cast<float>(band * swell * 0.6 + thwip);
  }
  Finish(buf, p.gain, 0.002, 0.04);
  return buf;
}

std::vector<float> WinSting(const SynthParameters& p, Rng&) {
  const double d = 1.5 * p.length;
  auto buf = Samples(d);
  const double root = 523.25 * p.pitch;  // C5
  const double steps[] = {0, 4, 7, 12};
  for (int k = 0; k < 4; ++k) {
    Note n;
    n.start = 0.12 * k * p.length;
    n.freq = Semitones(root, steps[k]);
    n.amp = k == 3 ? 1.f : 0.8f;
    n.attack = 0.004;
    n.decay = k == 3 ? 0.7 * p.length : 0.4 * p.length;
    n.hold = d - n.start - 0.05;
    n.release = 0.05;
    n.partials = {1.f, 0.5f, 0.25f, 0.1f};
    n.partialDecay = {0.0, 0.15, 0.1, 0.06};
    AddNote(buf, n, false);
  }
  Finish(buf, p.gain, 0.001, 0.05);
  return buf;
}

std::vector<float> LoseSting(const SynthParameters& p, Rng&) {
  const double d = 1.5 * p.length;
  auto buf = Samples(d);
  const double root = 329.63 * p.pitch;  // E4, sliding down by semitones
  for (int k = 0; k < 4; ++k) {
    Note n;
    n.start = 0.3 * k * p.length;
    n.freq = Semitones(root, -k);
    n.amp = 0.9f;
    n.attack = 0.015;
    n.hold = (k == 3 ? 0.5 : 0.26) * p.length;
    n.release = k == 3 ? 0.12 : 0.05;
    n.partials = {1.f, 0.35f, 0.2f, 0.08f};
    if (k == 3) {
      n.vibratoHz = 5.0;
      n.vibratoDepth = 0.012;
    }
    AddNote(buf, n, false);
  }
  Finish(buf, p.gain, 0.001, 0.05);
  return buf;
}

void Check(bool ok, const char* parameter, const std::string& expected) {
  if (!ok) throw std::invalid_argument(std::string(parameter) + ": expected " + expected);
}

}  // namespace

AssetRef<AudioClip> AudioSynthesiser::Make(SynthSound sound, const SynthParameters& p) {
  Check(p.pitch >= 0.25f && p.pitch <= 4.f, "pitch", "0.25..4");
  Check(p.length >= 0.25f && p.length <= 4.f, "length", "0.25..4");
  Check(p.gain >= 0.f && p.gain <= 0.98f, "gain", "0..0.98");
  Rng rng(p.seed);
  std::vector<float> buf;
  switch (sound) {
    case SynthSound::Click: buf = Click(p, rng); break;
    case SynthSound::Shot: buf = Shot(p, rng); break;
    case SynthSound::Jump: buf = Jump(p, rng); break;
    case SynthSound::RopeSwoosh: buf = RopeSwoosh(p, rng); break;
    case SynthSound::WinSting: buf = WinSting(p, rng); break;
    case SynthSound::LoseSting: buf = LoseSting(p, rng); break;
  }
  std::string name = "synth:" + std::string(EnumNames<SynthSound>()[static_cast<std::size_t>(sound)]);
  return std::make_shared<AudioClip>(std::move(name), kSampleRate, 1, std::move(buf));
}

AssetRef<AudioClip> AudioSynthesiser::MusicBed(const MusicParameters& p) {
  Check(p.tempo >= 40.f && p.tempo <= 200.f, "tempo", "40..200");
  Check(p.bars >= 4 && p.bars <= 64 && p.bars % 4 == 0, "bars", "a multiple of 4 in 4..64");
  Check(p.rootHz >= 55.f && p.rootHz <= 880.f, "rootHz", "55..880");
  Check(p.gain >= 0.f && p.gain <= 0.98f, "gain", "0..0.98");

  // Whole samples per beat, so the loop is an exact number of beats.
  const auto beatSamples = static_cast<std::size_t>(std::llround(kRate * 60.0 / p.tempo));
  const double beat = static_cast<double>(beatSamples) / kRate;
  const double bar = 4.0 * beat;
  std::vector<float> buf(beatSamples * 4u * static_cast<std::size_t>(p.bars), 0.f);
  Rng rng(p.seed);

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
        Note n;
        n.start = t0;
        n.freq = Semitones(p.rootHz, note % 12 + (note >= 12 ? 12 : 0));
        n.amp = detune == 1.0 ? 0.10f : 0.06f;
        n.attack = 0.9 * beat;
        n.hold = bar;
        n.release = 1.5 * beat;
        n.freq *= detune;
        n.partials = {1.f, 0.25f, 0.08f, 0.f};
        AddNote(buf, n, true);
      }
    }
    // Bass: the chord's root on beats 1 and 3.
    for (int hit = 0; hit < 2; ++hit) {
      Note n;
      n.start = t0 + hit * 2 * beat;
      n.freq = Semitones(p.rootHz / 2.0, chord[0] % 12);
      n.amp = 0.22f;
      n.attack = 0.01;
      n.decay = 0.55;
      n.hold = 1.7 * beat;
      n.release = 0.25 * beat;
      n.partials = {1.f, 0.45f, 0.12f, 0.f};
      n.partialDecay = {0.0, 0.3, 0.15, 0.0};
      AddNote(buf, n, true);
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
      Note n;
      n.start = t0 + slot * 0.5 * beat;
      n.freq = Semitones(p.rootHz * 2.0, semis);
      n.amp = 0.11f + 0.03f * rng.Unit();
      n.attack = 0.006;
      n.decay = 0.4;
      n.hold = 0.45 * beat;
      n.release = 0.5 * beat;
      n.partials = {1.f, 0.22f, 0.07f, 0.f};
      n.partialDecay = {0.0, 0.2, 0.1, 0.0};
      AddNote(buf, n, true);
    }
  }
  LowPassLoop(buf, 3200.0);

  float peak = 0.f;
  for (float s : buf) peak = std::max(peak, std::abs(s));
  const float scale = peak > 0.f ? p.gain / peak : 0.f;
  for (float& s : buf) s *= scale;
  return std::make_shared<AudioClip>("synth:MusicBed", kSampleRate, 1, std::move(buf));
}

}  // namespace engine
