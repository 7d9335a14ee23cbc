#include "engine/audio/audio_synthesiser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

using Synth = AudioSynthesiser;

float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float p = 0.f;
  for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// A note running past the end of a loop continues at its start; in a one-shot clip the rest is dropped.
TEST(AudioSynthesiserTest, ANotePastTheEndWrapsIntoALoopOrIsCut) {
  Synth::Note n;
  n.start = 0.9;
  n.hold = 0.25;
  n.release = 0.05;
  n.freq = 220.0;
  for (bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "loop" : "one-shot");
    std::vector<float> buf = Synth::Silence(1.0);
    ASSERT_EQ(buf.size(), static_cast<std::size_t>(Synth::kSampleRate));
    Synth::AddNote(buf, n, wrap);
    const std::size_t tenth = buf.size() / 10;
    EXPECT_EQ(Peak(buf, 2 * tenth, 9 * tenth), 0.f) << "nothing before the note or after its wrapped tail";
    EXPECT_GT(Peak(buf, 9 * tenth, buf.size()), 0.5f);
    if (wrap)
      EXPECT_GT(Peak(buf, 0, tenth), 0.5f);
    else
      EXPECT_EQ(Peak(buf, 0, tenth), 0.f);
  }
}

TEST(AudioSynthesiserTest, FinishRampsTheEndsToSilenceRemovesTheOffsetAndSetsThePeak) {
  std::vector<float> buf = Synth::Silence(0.2);
  for (std::size_t i = 0; i < buf.size(); ++i)
    buf[i] = 0.5f + 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 300.0 * i / Synth::kSampleRate));
  Synth::Finish(buf, 0.6f, 0.01, 0.02);
  EXPECT_EQ(buf.front(), 0.f);
  EXPECT_EQ(buf.back(), 0.f);
  EXPECT_NEAR(Peak(buf, 0, buf.size()), 0.6f, 1e-6f);
  double mean = 0.0;
  for (float s : buf) mean += s;
  EXPECT_NEAR(mean / static_cast<double>(buf.size()), 0.0, 0.01) << "the offset of 0.5 is gone";

  // Silence stays silence: no division by a zero peak.
  std::vector<float> quiet = Synth::Silence(0.1);
  Synth::Finish(quiet, 0.8f, 0.01, 0.01);
  EXPECT_EQ(Peak(quiet, 0, quiet.size()), 0.f);
}

// The loop's low-pass leaves no step at the seam, where a plain filter run starting from rest would.
TEST(AudioSynthesiserTest, TheLoopLowPassKeepsTheSeamSmoothAndDampsHighNotes) {
  // A square wave of whole periods: a loop whose seam is no jump before filtering.
  std::vector<float> buf = Synth::Silence(0.5);
  const std::size_t period = 441;  // 100 Hz
  for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = (i % period) < period / 2 ? 1.f : -1.f;
  Synth::LowPassLoop(buf, 500.0);
  float largestStep = 0.f;
  for (std::size_t i = 1; i < buf.size(); ++i) largestStep = std::max(largestStep, std::abs(buf[i] - buf[i - 1]));
  EXPECT_LE(std::abs(buf.front() - buf.back()), largestStep);
  EXPECT_GT(std::abs(buf.front()), 0.5f) << "the start carries the state of the end, not rest";

  auto level = [](double hz) {
    std::vector<float> tone = Synth::Silence(0.2);
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / Synth::kSampleRate));
    Synth::LowPassLoop(tone, 1000.0);
    return Peak(tone, 0, tone.size());
  };
  EXPECT_GT(level(100.0), 0.9f);
  EXPECT_LT(level(10000.0), 0.2f);
}

TEST(AudioSynthesiserTest, SemitonesAndTheRandomNumbersAreTheSameEverywhere) {
  EXPECT_DOUBLE_EQ(Synth::Semitones(220.0, 12.0), 440.0);
  EXPECT_DOUBLE_EQ(Synth::Semitones(220.0, -12.0), 110.0);
  EXPECT_NEAR(Synth::Semitones(440.0, 7.0), 659.255, 1e-3);
  // xorshift32 from seed 1: its first value is fixed by the algorithm, not the platform.
  Synth::Random a(1), b(1), zero(0);
  EXPECT_EQ(a.Next(), 270369u);
  b.Next();
  EXPECT_EQ(a.Next(), b.Next());
  EXPECT_NE(zero.Next(), 0u) << "a zero seed would stay zero for ever";
  for (int i = 0; i < 100; ++i) {
    const float u = a.Unit();
    ASSERT_GE(u, 0.f);
    ASSERT_LT(u, 1.f);
    const int below = a.Below(5);
    ASSERT_GE(below, 0);
    ASSERT_LT(below, 5);
  }
}

}  // namespace
}  // namespace engine
