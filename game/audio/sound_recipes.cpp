/*
 * Computes short sound effects as float sample buffers and wraps the chosen one in an audio clip.
 * Make() checks the parameters, seeds a random generator and hands both to one recipe, which sizes
 * a silent buffer from the length factor, fills it and passes it through Synth::Finish with the
 * gain. The click, shot, jump and swoosh are worked out sample by sample, while the two stings are
 * laid out as notes that the synthesiser adds to the buffer. The recipes do no range checks of
 * their own and rely on Make() having done them.
 */
#include "game/audio/sound_recipes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_synthesiser.hpp"
#include "game/audio/parameter_check.hpp"

namespace game {

namespace {

using Synth = engine::AudioSynthesiser;
// A double, so that i / kRate in the recipes is a floating-point division; with an integer rate, t
// would be 0 for the whole first second.
constexpr double kRate = Synth::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::vector<float> Click(const SynthParameters& p, Synth::Random& rng) {
  const double d = 0.05 * p.length;
  auto buf = Synth::Silence(d);
  const double f = 1400.0 * p.pitch;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    // The overtone sits at 2.01 times the base, not 2, so it drifts slowly against it: at pitch 1
    // it is 2814 Hz, not 2800.
    double tone = std::sin(kTwoPi * f * t) + 0.35 * std::sin(kTwoPi * 2.01 * f * t);
    double env = std::exp(-t / (0.008 * p.length));
    // This decay does not scale with length: the noise fades with a 1.5 ms constant whether the
    // tone's own constant is 2 ms (length 0.25) or 32 ms (length 4).
    double tick = rng.Signed() * std::exp(-t / 0.0015) * 0.4;
    buf[i] = static_cast<float>(tone * env + tick);
  }
  Synth::Finish(buf, p.gain, 0.0008, 0.01);
  return buf;
}

std::vector<float> Shot(const SynthParameters& p, Synth::Random& rng) {
  const double d = 0.4 * p.length;
  auto buf = Synth::Silence(d);
  double low = 0.0, phase = 0.0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    // Time with the length factor divided out, so every decay below stretches with the sound: at
    // length 2 the crack's 0.003 lasts 6 ms.
    double tn = t / p.length;
    // A burst of noise whose brightness falls fast: the muffled crack of a silenced gun.
    double cutoff = 250.0 + 5000.0 * std::exp(-tn / 0.025) * p.pitch;
    // One-pole low-pass coefficient, recalculated for each sample because the cutoff moves. The
    // exponential keeps it between 0 and 1 even at pitch 4, where the cutoff starts at 20250 Hz
    // and a is about 0.94.
    double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
    double white = rng.Signed();
    low += a * (white - low);
    double body = low * std::exp(-tn / 0.06) * 1.6;
    double crack = white * std::exp(-tn / 0.003) * 0.5;
    // A low thump that drops in pitch.
    double f = 110.0 * p.pitch * (0.55 + 0.45 * std::exp(-tn / 0.04));
    // The phase is summed step by step because f changes: sin(2 pi f t) with a falling f would
    // give a different pitch from f. At pitch 1, f falls from 110 Hz towards 60.5 Hz.
    phase += kTwoPi * f / kRate;
    double thump = std::sin(phase) * std::exp(-tn / 0.07) * 0.9;
    buf[i] = static_cast<float>(body + crack + thump);
  }
  Synth::Finish(buf, p.gain, 0.0005, 0.03);
  return buf;
}

std::vector<float> Jump(const SynthParameters& p, Synth::Random&) {
  const double d = 0.24 * p.length;
  auto buf = Synth::Silence(d);
  const double f0 = 220.0 * p.pitch, f1 = 660.0 * p.pitch;
  double phase = 0.0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    double u = t / d;
    double f = f0 * std::pow(f1 / f0, u);  // an upward glide, even in pitch
    phase += kTwoPi * f / kRate;
    // The 6 ms rise is fixed, while the fall follows u and so stretches with length.
    double env = std::min(1.0, t / 0.006) * std::pow(1.0 - u, 1.5);
    buf[i] = static_cast<float>((std::sin(phase) + 0.3 * std::sin(2.0 * phase)) * env);
  }
  Synth::Finish(buf, p.gain, 0.002, 0.02);
  return buf;
}

std::vector<float> RopeSwoosh(const SynthParameters& p, Synth::Random& rng) {
  const double d = 0.45 * p.length;
  auto buf = Synth::Silence(d);
  double low = 0.0, band = 0.0, phase = 0.0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = i / kRate;
    double u = t / d;
    // Noise through a band-pass sweeping upwards: air rushing past the line.
    double centre = 400.0 * p.pitch * std::pow(7.0, u);
    // Coefficient of a state-variable filter, whose low and band outputs carry over between
    // samples. The cap at a sixth of the rate holds f to at most 1, which keeps the filter stable;
    // at pitch 4 the sweep would otherwise reach 11200 Hz, past the 7350 Hz cap.
    double f = 2.0 * std::sin(std::numbers::pi * std::min(centre, kRate / 6.0) / kRate);
    double high = rng.Signed() - low - 0.5 * band;
    band += f * high;
    low += f * band;
    // Zero at both ends and highest a third of the way through, at about 0.87.
    double swell = std::pow(u, 0.8) * std::pow(1.0 - u, 1.6) * 4.0;
    // The short "thwip" of the line leaving.
    double thwipF = 800.0 * p.pitch * (1.0 + std::min(1.0, t / 0.08));
    phase += kTwoPi * thwipF / kRate;
    double thwip = std::sin(phase) * std::exp(-t / 0.03) * 0.35;
    buf[i] = static_cast<float>(band * swell * 0.6 + thwip);
  }
  Synth::Finish(buf, p.gain, 0.002, 0.04);
  return buf;
}

std::vector<float> WinSting(const SynthParameters& p, Synth::Random&) {
  const double d = 1.5 * p.length;
  auto buf = Synth::Silence(d);
  const double root = 523.25 * p.pitch;  // C5
  const double steps[] = {0, 4, 7, 12};
  for (int k = 0; k < 4; ++k) {
    Synth::Note n;
    n.start = 0.12 * k * p.length;
    n.freq = Synth::Semitones(root, steps[k]);
    n.amp = k == 3 ? 1.f : 0.8f;
    n.attack = 0.004;
    n.decay = k == 3 ? 0.7 * p.length : 0.4 * p.length;
    // The hold fills what is left after the start and the release, so all the notes ring to the
    // end together. At length 1 the last starts at 0.36 and holds 1.09; at length 0.25 it is still
    // positive, at 0.235.
    n.hold = d - n.start - 0.05;
    n.release = 0.05;
    n.partials = {1.f, 0.5f, 0.25f, 0.1f};
    n.partialDecay = {0.0, 0.15, 0.1, 0.06};
    Synth::AddNote(buf, n, false);
  }
  Synth::Finish(buf, p.gain, 0.001, 0.05);
  return buf;
}

std::vector<float> LoseSting(const SynthParameters& p, Synth::Random&) {
  const double d = 1.5 * p.length;
  auto buf = Synth::Silence(d);
  const double root = 329.63 * p.pitch;  // E4, sliding down by semitones
  for (int k = 0; k < 4; ++k) {
    Synth::Note n;
    n.start = 0.3 * k * p.length;
    n.freq = Synth::Semitones(root, -k);
    n.amp = 0.9f;
    n.attack = 0.015;
    n.hold = (k == 3 ? 0.5 : 0.26) * p.length;
    n.release = k == 3 ? 0.12 : 0.05;
    n.partials = {1.f, 0.35f, 0.2f, 0.08f};
    if (k == 3) {
      n.vibratoHz = 5.0;
      n.vibratoDepth = 0.012;
    }
    Synth::AddNote(buf, n, false);
  }
  Synth::Finish(buf, p.gain, 0.001, 0.05);
  return buf;
}

}  // namespace

// Each test asks for the value to be inside its range, so a NaN, for which every comparison is
// false, is refused too.
void SoundRecipes::Check(const SynthParameters& p) {
  CheckParameter(p.pitch >= 0.25f && p.pitch <= 4.f, "pitch", "0.25..4");
  CheckParameter(p.length >= 0.25f && p.length <= 4.f, "length", "0.25..4");
  CheckParameter(p.gain >= 0.f && p.gain <= 0.98f, "gain", "0..0.98");
}

engine::AssetRef<engine::AudioClip> SoundRecipes::Make(SynthSound sound, const SynthParameters& p) {
  Check(p);
  // Seeded afresh on each call, so earlier sounds cannot alter this one. The jump and the stings
  // ignore the generator, so the seed does not change them.
  Synth::Random rng(p.seed);
  std::vector<float> buf;
  switch (sound) {
    case SynthSound::Click: buf = Click(p, rng); break;
    case SynthSound::Shot: buf = Shot(p, rng); break;
    case SynthSound::Jump: buf = Jump(p, rng); break;
    case SynthSound::RopeSwoosh: buf = RopeSwoosh(p, rng); break;
    case SynthSound::WinSting: buf = WinSting(p, rng); break;
    case SynthSound::LoseSting: buf = LoseSting(p, rng); break;
  }
  // The enumerator's number is the index into the names, which works because SynthSound counts up
  // from 0 without gaps.
  std::string name = "synth:" + std::string(engine::EnumNames<SynthSound>()[static_cast<std::size_t>(sound)]);
  return Synth::Clip(std::move(name), std::move(buf));
}


}  // namespace game
