/*
 * Builds mono sound buffers from arithmetic alone. A buffer usually starts as Silence, takes notes
 * from AddNote, may be filtered as a loop, and is levelled before Clip wraps it. AddNote computes
 * one envelope per note, then mixes up to four rotating phasors in short runs. The loop filter and
 * the levelling are made of piecewise steps that callers can also run themselves, carrying the
 * filter state or the peak between pieces.
 */
#include "engine/audio/audio_synthesiser.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr double kRate = AudioSynthesiser::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The note's envelope, sample by sample, computed once for all its partials.
void Envelope(const AudioSynthesiser::Note& n, std::size_t total, std::vector<double>& env) {
  env.resize(total);
  // Multiplying by this factor once per sample brings the level to 1/e after decay seconds; for 1
  // second that takes 44100 steps.
  const double decayStep = n.decay > 0 ? std::exp(-1.0 / (n.decay * kRate)) : 1.0;
  // An attack of 0 gives attackEnd 0, so the division by it below is never reached.
  const auto attackEnd = static_cast<std::size_t>(n.attack * kRate);
  const auto holdEnd = static_cast<std::size_t>(n.hold * kRate);
  // At least one sample, so that a release of 0 does not divide by zero.
  const double releaseLen = std::max(1.0, n.release * kRate);
  double d = 1.0;
  for (std::size_t i = 0; i < total; ++i) {
    // Smoothstep attack: no corner at the note's start.
    double x = i < attackEnd ? static_cast<double>(i) / static_cast<double>(attackEnd) : 1.0;
    // Halfway through the attack, x = 0.5 gives 0.25 * 2 = 0.5; the slope is zero at both ends.
    double a = x * x * (3.0 - 2.0 * x);
    double r = 1.0;
    if (i > holdEnd) {
      r = std::max(0.0, 1.0 - static_cast<double>(i - holdEnd) / releaseLen);
      // Squared, the release falls fast and then eases into silence: halfway through, 0.5 becomes
      // 0.25.
      r *= r;
    }
    env[i] = a * d * r;
    d *= decayStep;
  }
}

}  // namespace

// A fraction of a sample is cut off; 0.5 seconds gives 22050 samples.
std::vector<float> AudioSynthesiser::Silence(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.f);
}

// Mixes by adding, so notes may overlap in any number. The start must not be negative, since it
// becomes an unsigned index, and with wrap the buffer must not be empty, since positions are taken
// modulo its size.
void AudioSynthesiser::AddNote(std::vector<float>& buf, const Note& n, bool wrap) {
  const auto total = static_cast<std::size_t>((n.hold + n.release) * kRate);
  const auto first = static_cast<std::size_t>(std::llround(n.start * kRate));
  const std::size_t size = buf.size();
  // Keeps its memory from one note to the next; Envelope resizes it and overwrites each entry.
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
    // Leaves out partials at or above 19845 Hz, short of the 22050 Hz that this sample rate can
    // carry. For a 5000 Hz note the first three can sound, and the fourth, at 20000 Hz, is
    // skipped. Kept partials fill the slots from the front, so the first count slots are the ones
    // in use.
    if (n.partials[k] == 0.f || f >= kRate * 0.45) continue;
    Partial& p = parts[static_cast<std::size_t>(count++)];
    p.amp = n.amp * n.partials[k];
    p.extra = 1.0;
    p.extraStep = n.partialDecay[k] > 0 ? std::exp(-1.0 / (n.partialDecay[k] * kRate)) : 1.0;
    p.w = kTwoPi * f / kRate;
    p.cw = std::cos(p.w);
    p.sw = std::sin(p.w);
    // The output reads the imaginary part, a sine, so each partial starts at zero.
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
    // Stopping at the buffer's end lets the inner loop index without a test. With size 1000 and a
    // note starting at 900, the first run is at most 100 samples, and the next one starts at 0
    // when wrapping.
    std::size_t run = std::min({total - i, size - at, std::size_t{256}});
    if (n.vibratoDepth != 0.0) {
      double t = static_cast<double>(i) / kRate;
      // The vibrato grows to full depth over the first 0.15 seconds. It is updated once a run, at
      // most 256 samples or about 6 ms apart, and changes the rotation step but not the phase, so
      // the wave stays continuous.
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
        // Held aside because the next line still needs the old real part.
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
      // Carried into the next run, so that a partial's own decay continues where it stopped.
      parts[k].extra = ex[k];
    }
    i += run;
  }
}

// Twelve semitones double the frequency: 440 becomes 880, and -12 gives 220.
double AudioSynthesiser::Semitones(double base, double semis) { return base * std::pow(2.0, semis / 12.0); }

// The offset is taken out before the ramps, or the ends would not reach zero; the level is set
// last because both steps change the peak.
void AudioSynthesiser::Finish(std::vector<float>& buf, float gain, double fadeIn, double fadeOut) {
  double mean = 0;
  for (float s : buf) mean += s;
  mean /= static_cast<double>(std::max<std::size_t>(1, buf.size()));
  const auto in = static_cast<std::size_t>(fadeIn * kRate);
  const auto out = static_cast<std::size_t>(fadeOut * kRate);
  const std::size_t n = buf.size();
  for (std::size_t i = 0; i < n; ++i) {
    float g = 1.f;
    if (i < in) g *= static_cast<float>(i) / static_cast<float>(in);
    // Adding out to i, rather than subtracting it from n, avoids unsigned wrap-around when the
    // fade is longer than the buffer. With n = 1000 and out = 100, sample 900 is scaled by 0.99
    // and sample 999 by 0.
    if (i + out >= n && out > 0) g *= static_cast<float>(n - 1 - i) / static_cast<float>(out);
    buf[i] = (buf[i] - static_cast<float>(mean)) * g;
  }
  Normalise(buf, gain);
}

void AudioSynthesiser::Normalise(std::vector<float>& buf, float gain) {
  Scale(buf, NormaliseScale(Peak(buf), gain));
}

float AudioSynthesiser::Peak(std::span<const float> piece) {
  float peak = 0.f;
  for (float s : piece) peak = std::max(peak, std::abs(s));
  return peak;
}

// A gain of 0.8 with a peak of 1.6 gives 0.5; a silent buffer gives 0 instead of a division by
// zero.
float AudioSynthesiser::NormaliseScale(float peak, float gain) { return peak > 0.f ? gain / peak : 0.f; }

void AudioSynthesiser::Scale(std::span<float> piece, float scale) {
  for (float& s : piece) s *= scale;
}

void AudioSynthesiser::LowPassLoop(std::vector<float>& buf, double cutoff) {
  const double a = LowPassCoefficient(cutoff);
  double y = 0.0;
  // This pass changes no samples, so the second one filters the original signal, starting from the
  // state reached at the loop's end.
  LowPassPiece(buf, a, y, false);
  LowPassPiece(buf, a, y, true);
}

// The share of the distance to the input that the filter covers per sample: 0 at a cutoff of 0,
// about 0.13 at 1000 Hz, nearing 1 as the cutoff rises.
double AudioSynthesiser::LowPassCoefficient(double cutoff) { return 1.0 - std::exp(-kTwoPi * cutoff / kRate); }

void AudioSynthesiser::LowPassPiece(std::span<float> piece, double a, double& state, bool write) {
  double y = state;
  if (write) {
    for (float& s : piece) {
      y += a * (s - y);
      s = static_cast<float>(y);
    }
  } else {
    for (float s : piece) y += a * (s - y);
  }
  // Handed back in double precision, so cutting the buffer into pieces does not alter the result.
  state = y;
}

AssetRef<AudioClip> AudioSynthesiser::Clip(std::string name, std::vector<float> buffer) {
  return std::make_shared<AudioClip>(std::move(name), kSampleRate, 1, std::move(buffer));
}

}  // namespace engine
