/*
 * Checks that a SynthesisedClip ends up with the synthesiser's own samples, whichever way they are
 * made. In the first tests the samples are there as soon as OnLoaded returns. ClipSynthesisTest
 * installs ClipSynthesis with a cache folder, and then OnLoaded only checks the parameters:
 * Prepare asks for the samples, later frames read them from the cache or make and store them, and
 * Made fires, while MakeNow does the work on the spot. Expected samples come from calling
 * MusicBed::Make or SoundRecipes::Make directly.
 */
#include "game/audio/synthesised_clip.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/audio/clip_cache.hpp"
#include "game/audio/clip_synthesis.hpp"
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
    // The kind is picked by number, so the two enumerations must keep the same order; the name
    // comparison below catches a sound inserted or moved in just one of them.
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
  // 4 bars of 4 beats at 200 beats a minute: 16 * 60 / 200 = 4.8 seconds. The tolerance leaves
  // room for beats rounded to whole samples.
  EXPECT_NEAR(clip.length(), 4 * 4 * 60.0 / 200.0, 0.001);
}

TEST_F(SynthesisedClipTest, BadParametersLogTheFileAndLeaveTheClipSilent) {
  SynthesisedClip clip;
  // The path is what the error line starts with, so it is set before OnLoaded.
  clip.SetContentPath("sounds/shot.asset.json");
  clip.kind = SynthesisedClip::Kind::Shot;
  // Above the upper limit of 0.98 that the message quotes.
  clip.sound.gain = 3.f;
  clip.OnLoaded();
  EXPECT_EQ(clip.frameCount(), 0u);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"[SynthesisedClip]: sounds/shot.asset.json: gain: expected 0..0.98"});
}

namespace fs = std::filesystem;
using game::ClipCache;
using game::ClipSynthesis;
using game::MusicBed;
using game::MusicParameters;

// Bit-for-bit equality; the size check keeps memcmp inside both buffers.
bool SameBytes(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A run that makes its clips over frames and caches them, as the game's does; a short bed keeps it quick.
class ClipSynthesisTest : public engine::testing::EngineTest {
 protected:
  // Both the clip's content path and its name in the cache, which lets a test plant or read the
  // very file the clip will use.
  static constexpr const char* kPath = "sounds/music_bed.asset.json";

  ClipSynthesisTest() : dir_(fs::temp_directory_path() / ("corvane-clip-synthesis-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    // No time to spare: one piece a frame, so that the frames show where the samples came from.
    ClipSynthesis::Install({dir_ / "clip-cache", 0.0});
  }
  ~ClipSynthesisTest() override { fs::remove_all(dir_); }

  // A loaded bed whose samples are still to be made. The fields are set before OnLoaded because
  // that is where they are checked: bad ones are reported there and the clip counts as made, with
  // no frames.
  std::unique_ptr<SynthesisedClip> Bed(MusicParameters parameters) {
    auto clip = std::make_unique<SynthesisedClip>();
    clip->SetContentPath(kPath);
    clip->kind = SynthesisedClip::Kind::MusicBed;
    clip->music = parameters;
    clip->OnLoaded();
    return clip;
  }
  // Prepares the clip and runs frames until it is made; the frames it took (-1: never, in 2000).
  int MadeAfter(SynthesisedClip& clip) {
    // Call this on a clip not yet made. The subscription comes before Prepare so that no firing of
    // Made can be missed.
    int made = 0;
    auto counted = clip.Made.Subscribe([&] { ++made; });
    clip.Prepare();
    int frames = 0;
    // The limit turns a clip that never finishes into a result of -1 instead of a hung test.
    while (!clip.made() && frames < 2000) {
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(made, clip.made() ? 1 : 0) << "Made fires once, when the samples are in";
    return clip.made() ? frames : -1;
  }
  // A new cache object over the installed folder, so what it loads comes from the disk and not
  // from the running synthesis.
  ClipCache cache() const { return ClipCache(dir_ / "clip-cache"); }

  // 4.8 seconds of music, at the fastest tempo the parameters allow.
  const MusicParameters short_{.tempo = 200.f, .bars = 4, .rootHz = 220.f, .gain = 0.5f, .seed = 3};
  fs::path dir_;
};

TEST_F(ClipSynthesisTest, AMusicBedWaitsForPrepareThenIsMadeOverFramesToTheSynthesisersSamplesAndCached) {
  auto clip = Bed(short_);
  EXPECT_FALSE(clip->made());
  EXPECT_EQ(clip->frameCount(), 0u);
  // Frames alone must not start the work; only Prepare does.
  Frames(3);
  EXPECT_FALSE(clip->made()) << "nothing is made before it is asked for";
  const int frames = MadeAfter(*clip);
  EXPECT_GT(frames, 20) << "made in slices, not in one frame";
  // The reference is made in one call, so equality also shows that slicing the work over frames
  // does not alter a sample.
  const auto fresh = MusicBed::Make(short_);
  EXPECT_TRUE(SameBytes(clip->samples(), fresh->samples()));
  EXPECT_EQ(clip->sampleRate(), fresh->sampleRate());
  // The lookup needs both the path and the description of the same parameters; another description
  // would miss.
  auto cached = cache().Load(kPath, game::MusicBedSynthesis(short_).description());
  ASSERT_TRUE(cached) << "stored in the cache once made";
  EXPECT_TRUE(SameBytes(*cached, fresh->samples()));
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(ClipSynthesisTest, AWarmCacheIsReadInsteadOfMakingTheBedAgain) {
  // Samples of the right size under the right description, but not the synthesiser's: if they play,
  // they came from the cache.
  const game::MusicBedSynthesis layout(short_);
  // The constant 0.125 cannot be mistaken for music, and sampleCount() gives the buffer the length
  // the clip expects.
  std::vector<float> marked(layout.sampleCount(), 0.125f);
  ASSERT_TRUE(cache().Store(kPath, layout.description(), marked));
  auto clip = Bed(short_);
  // Two frames at most, where making this bed takes more than 20.
  EXPECT_LE(MadeAfter(*clip), 2);
  EXPECT_TRUE(SameBytes(clip->samples(), marked));
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(ClipSynthesisTest, AFileThatCannotServeIsMadeAgainToTheSynthesisersSamplesAndRewritten) {
  const std::vector<float> fresh = MusicBed::Make(short_)->samples();
  const std::string description = game::MusicBedSynthesis(short_).description();
  const fs::path file = cache().FileFor(kPath);
  // Stores a sound file made from p under the clip's own path. The assertion returns from this
  // lambda only, not from the test.
  const auto store = [&](const MusicParameters& p) {
    ASSERT_TRUE(cache().Store(kPath, game::MusicBedSynthesis(p).description(), MusicBed::Make(p)->samples()));
  };
  // Reads the stored file, lets change alter its bytes and writes them back; the input is closed
  // before the same file is opened for writing.
  const auto edit = [&](const std::function<void(std::string&)>& change) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    change(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string why;
  };
  const std::vector<Case> cases = {
      // Each field that decides the samples, changed on its own, misses the cache.
      {"another seed", [&] { store({.tempo = 200.f, .bars = 4, .rootHz = 220.f, .gain = 0.5f, .seed = 4}); },
       "made from other parameters"},
      {"another gain", [&] { store({.tempo = 200.f, .bars = 4, .rootHz = 220.f, .gain = 0.6f, .seed = 3}); },
       "made from other parameters"},
      {"another key", [&] { store({.tempo = 200.f, .bars = 4, .rootHz = 221.f, .gain = 0.5f, .seed = 3}); },
       "made from other parameters"},
      {"truncated", [&] {
         store(short_);
         edit([](std::string& b) { b.resize(b.size() / 2); });
       }, "truncated"},
      {"a corrupted sample", [&] {
         store(short_);
         // 100 bytes from the end lies among the samples, in the 25th float from the last. Size
         // and header stay right, so the contents alone give it away.
         edit([](std::string& b) { b[b.size() - 100] ^= 0x01; });
       }, "corrupt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the good file that the previous case's clip wrote back, so that each case meets only
    // what it plants.
    fs::remove_all(dir_);
    c.plant();
    // Cleared after planting, so the single warning expected below comes from the clip's own read.
    log().Clear();
    auto clip = Bed(short_);
    // Above 0 rules out both a clip that was never made (-1) and one that needed no frame.
    ASSERT_GT(MadeAfter(*clip), 0);
    EXPECT_TRUE(SameBytes(clip->samples(), fresh)) << "never played broken";
    const auto warnings = log().Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << "logged once";
    EXPECT_NE(warnings[0].find("' ignored (" + c.why), std::string::npos) << warnings[0];
    // The planted file could not have satisfied this lookup, so a hit means the clip replaced it.
    auto rewritten = cache().Load(kPath, description);
    ASSERT_TRUE(rewritten) << "rewritten for the next start";
    EXPECT_TRUE(SameBytes(*rewritten, fresh));
  }
}

TEST_F(ClipSynthesisTest, AnUnwritableDataFolderStillPlaysTheBed) {
  fs::create_directories(dir_);
  // A regular file with the cache folder's name keeps the folder from being created.
  std::ofstream(dir_ / "clip-cache") << "a file where the folder should be";
  auto clip = Bed(short_);
  ASSERT_GT(MadeAfter(*clip), 0);
  EXPECT_TRUE(SameBytes(clip->samples(), MusicBed::Make(short_)->samples()));
  const auto warnings = log().Lines(LogLevel::Warning);
  // Only the failed write is reported; the lookup before it finds nothing and adds no line.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("[ClipCache]: cannot write", 0), 0u) << warnings[0];
}

TEST_F(ClipSynthesisTest, EffectsWaitTooAndAreMadeAtTheNextFrameOrAtOnceWhenAboutToPlay) {
  // One pass goes through Prepare and a frame, the other through MakeNow with no frame run; both
  // must give the same samples.
  for (bool now : {false, true}) {
    SynthesisedClip clip;
    clip.kind = SynthesisedClip::Kind::Jump;
    clip.sound.seed = 9;
    clip.OnLoaded();
    EXPECT_FALSE(clip.made());
    if (now) {
      clip.MakeNow();
    } else {
      clip.Prepare();
      // Prepare only asks for the samples, even for a short effect; the next frame makes them.
      EXPECT_FALSE(clip.made());
      Frames(1);
    }
    ASSERT_TRUE(clip.made());
    EXPECT_TRUE(SameBytes(clip.samples(), SoundRecipes::Make(SynthSound::Jump, {.seed = 9})->samples()));
    // This clip was given no content path; its name carries the kind.
    EXPECT_EQ(clip.GetName(), "synth:Jump");
  }
}

TEST_F(ClipSynthesisTest, BadParametersAreStillReportedWhenTheAssetLoads) {
  // 500 lies outside the range 40..200, so the bed is refused while loading, before any Prepare.
  auto clip = Bed({.tempo = 500.f});
  // Made but empty: code that waits for made() is not held up by a clip that will never have
  // samples.
  EXPECT_TRUE(clip->made()) << "nothing to wait for";
  EXPECT_EQ(clip->frameCount(), 0u);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"[SynthesisedClip]: sounds/music_bed.asset.json: tempo: expected 40..200"});
}

}  // namespace
}  // namespace gametest
