#include "game/audio/sound_recipes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio_synthesiser.hpp"
#include "game/audio/music_bed.hpp"

namespace gametest {
namespace {

using engine::AudioClip;
using engine::AudioSynthesiser;
using engine::EnumNames;
using engine::EnumValues;
using game::MusicBed;
using game::MusicParameters;
using game::SoundRecipes;
using game::SynthParameters;
using game::SynthSound;

struct Levels {
  float peak = 0.f;
  double rms = 0.0;
  bool finite = true;
};

Levels Measure(std::span<const float> s) {
  Levels l;
  double sum = 0.0;
  for (float v : s) {
    if (!std::isfinite(v)) l.finite = false;
    l.peak = std::max(l.peak, std::abs(v));
    sum += double(v) * v;
  }
  l.rms = s.empty() ? 0.0 : std::sqrt(sum / s.size());
  return l;
}

// A percentile of the steps between neighbouring samples: the clip's own motion, to compare the loop
// seam with.
float StepPercentile(const std::vector<float>& s, int percent) {
  std::vector<float> d;
  d.reserve(s.size());
  for (std::size_t i = 1; i < s.size(); ++i) d.push_back(std::abs(s[i] - s[i - 1]));
  auto nth = d.begin() + static_cast<std::ptrdiff_t>(d.size() * percent / 100);
  std::nth_element(d.begin(), nth, d.end());
  return *nth;
}

const AudioClip& Music() {
  static const engine::AssetRef<AudioClip> clip = MusicBed::Make();
  return *clip;
}

class SynthSoundTest : public ::testing::TestWithParam<SynthSound> {};

TEST_P(SynthSoundTest, IsAudibleUnclippedAndStartsAndEndsAtSilence) {
  auto clip = SoundRecipes::Make(GetParam());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->sampleRate(), AudioSynthesiser::kSampleRate);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_GT(clip->length(), 0.02);
  EXPECT_LT(clip->length(), 2.0);
  const auto& s = clip->samples();
  Levels l = Measure(s);
  EXPECT_TRUE(l.finite);
  EXPECT_LT(l.peak, 1.f);
  EXPECT_NEAR(l.peak, 0.8f, 0.01f);  // normalised to the default gain
  EXPECT_GT(l.rms, 0.03);
  // No click at either end: the first and last milliseconds are quiet ramps.
  EXPECT_LT(std::abs(s.front()), 1e-3f);
  EXPECT_LT(std::abs(s.back()), 1e-2f);
}

TEST_P(SynthSoundTest, ParametersChangeTheSoundAndTheSameParametersRepeatIt) {
  auto base = SoundRecipes::Make(GetParam());
  auto again = SoundRecipes::Make(GetParam());
  EXPECT_EQ(base->samples(), again->samples());
  auto longer = SoundRecipes::Make(GetParam(), {.length = 2.f});
  EXPECT_NEAR(longer->length(), base->length() * 2.0, 0.01);
  auto quiet = SoundRecipes::Make(GetParam(), {.gain = 0.3f});
  EXPECT_NEAR(Measure(quiet->samples()).peak, 0.3f, 0.01f);
  auto higher = SoundRecipes::Make(GetParam(), {.pitch = 2.f});
  EXPECT_NE(higher->samples(), base->samples());
}

INSTANTIATE_TEST_SUITE_P(Sounds, SynthSoundTest, ::testing::ValuesIn(EnumValues<SynthSound>().begin(), EnumValues<SynthSound>().end()),
                         [](const auto& info) { return std::string(EnumNames<SynthSound>()[static_cast<int>(info.param)]); });

TEST(SoundRecipesTest, OutOfRangeParametersAreRefusedByName) {
  struct Row {
    SynthParameters p;
    const char* name;
  };
  for (const Row& row : {Row{{.pitch = 0.f}, "pitch"}, Row{{.length = 10.f}, "length"}, Row{{.gain = 1.f}, "gain"}}) {
    try {
      SoundRecipes::Make(SynthSound::Click, row.p);
      ADD_FAILURE() << row.name << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(row.name, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(MusicBed::Make({.bars = 6}), std::invalid_argument);
  EXPECT_THROW(MusicBed::Make({.tempo = 500.f}), std::invalid_argument);
}

// One test, so the 46-second bed is made once per process (each test runs in a process of its own).
TEST(MusicBedTest, IsAnUnclippedExactLoopWithASmoothSeamAndPhrasesThatVary) {
  const AudioClip& m = Music();
  const auto& s = m.samples();
  const MusicParameters defaults;

  // An exact loop of whole bars, long enough not to be heard as a short loop, unclipped.
  const double beatSamples = std::round(AudioSynthesiser::kSampleRate * 60.0 / defaults.tempo);
  EXPECT_EQ(m.frameCount(), static_cast<std::size_t>(beatSamples * 4 * defaults.bars));
  EXPECT_GT(m.length(), 30.0);
  Levels l = Measure(s);
  EXPECT_TRUE(l.finite);
  EXPECT_LT(l.peak, 1.f);
  EXPECT_NEAR(l.peak, defaults.gain, 0.01f);
  EXPECT_GT(l.rms, 0.04);

  // The seam is no bigger a step than the music takes anywhere else.
  const float seam = std::abs(s.front() - s.back());
  const float p99 = StepPercentile(s, 99);
  EXPECT_LE(seam, p99) << "seam step " << seam << ", 99th percentile of steps " << p99;
  // The start is not silence (tails from the end run into it), so the loop never dips either.
  double startRms = Measure(std::span(s).subspan(0, 2205)).rms;
  double midRms = Measure(std::span(s).subspan(s.size() / 2, 2205)).rms;
  EXPECT_GT(startRms, 0.2 * midRms);

  // Every bar is audible, and the same place in two phrases sounds different (not four bars copied).
  const std::size_t barLen = m.frameCount() / 16;
  for (int b = 0; b < 16; ++b) {
    EXPECT_GT(Measure(std::span(s).subspan(b * barLen, barLen)).rms, 0.02) << "bar " << b;
  }
  for (int phrase = 1; phrase < 4; ++phrase) {
    double diff = 0.0;
    for (std::size_t i = 0; i < 4 * barLen; ++i) {
      double d = s[i] - s[phrase * 4 * barLen + i];
      diff += d * d;
    }
    EXPECT_GT(std::sqrt(diff / (4 * barLen)), 0.02) << "phrase " << phrase;
  }
}

// The description is the cache key: equal for equal inputs, different whenever a sample could differ.
TEST(MusicBedTest, TheDescriptionNamesEveryParameterThatShapesTheSamples) {
  const MusicParameters base{.tempo = 120.f, .bars = 4, .rootHz = 220.f, .gain = 0.5f, .seed = 3};
  const std::string d = game::MusicBedSynthesis(base).description();
  EXPECT_EQ(game::MusicBedSynthesis(base).description(), d);
  struct Row {
    const char* what;
    MusicParameters p;
  };
  for (const Row& row : {Row{"tempo", {.tempo = 120.5f, .bars = 4, .rootHz = 220.f, .gain = 0.5f, .seed = 3}},
                         Row{"bars", {.tempo = 120.f, .bars = 8, .rootHz = 220.f, .gain = 0.5f, .seed = 3}},
                         // A change far below what a decimal print shows still changes the samples.
                         Row{"rootHz", {.tempo = 120.f, .bars = 4, .rootHz = std::nextafter(220.f, 300.f), .gain = 0.5f, .seed = 3}},
                         Row{"gain", {.tempo = 120.f, .bars = 4, .rootHz = 220.f, .gain = 0.51f, .seed = 3}},
                         Row{"seed", {.tempo = 120.f, .bars = 4, .rootHz = 220.f, .gain = 0.5f, .seed = 4}}})
    EXPECT_NE(game::MusicBedSynthesis(row.p).description(), d) << row.what;
}

}  // namespace
}  // namespace gametest
