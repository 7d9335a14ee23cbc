#include "game/audio/synthesised_clip.hpp"

#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

using engine::EnumNames;
using engine::EnumValues;
using engine::LogLevel;
using game::SoundRecipes;
using game::SynthesisedClip;
using game::SynthSound;
using SynthesisedClipTest = engine::testing::EngineTest;

TEST_F(SynthesisedClipTest, EveryEffectKindMatchesTheSynthesiser) {
  // The content enumeration lists the synthesiser's sounds in the same order, then MusicBed.
  for (SynthSound s : EnumValues<SynthSound>()) {
    SynthesisedClip clip;
    clip.kind = static_cast<SynthesisedClip::Kind>(static_cast<int>(s));
    clip.sound.pitch = 1.5f;
    clip.OnLoaded();
    EXPECT_EQ(EnumNames<SynthesisedClip::Kind>()[static_cast<int>(s)], EnumNames<SynthSound>()[static_cast<int>(s)]);
    EXPECT_EQ(clip.samples(), SoundRecipes::Make(s, {.pitch = 1.5f})->samples());
  }
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(SynthesisedClipTest, AMusicBedComesFromTheMusicFields) {
  SynthesisedClip clip;
  clip.kind = SynthesisedClip::Kind::MusicBed;
  clip.music = {.tempo = 200.f, .bars = 4};
  clip.OnLoaded();
  EXPECT_NEAR(clip.length(), 4 * 4 * 60.0 / 200.0, 0.001);
}

TEST_F(SynthesisedClipTest, BadParametersLogTheFileAndLeaveTheClipSilent) {
  SynthesisedClip clip;
  clip.SetContentPath("sounds/shot.asset.json");
  clip.kind = SynthesisedClip::Kind::Shot;
  clip.sound.gain = 3.f;
  clip.OnLoaded();
  EXPECT_EQ(clip.frameCount(), 0u);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"[SynthesisedClip]: sounds/shot.asset.json: gain: expected 0..0.98"});
}

}  // namespace
}  // namespace gametest
