#include "engine/audio/sdl_mixer_audio_backend.hpp"

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_synthesiser.hpp"
#include "engine/core/scene_object.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The dummy driver mixes in real time into nothing: playing, looping and ending take wall time, so
// these tests wait a little (clips are a few tens of milliseconds).
class SdlMixerAudioBackendTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    backend_ = SdlMixerAudioBackend::Open({.driver = "dummy", .voices = 4});
    ASSERT_TRUE(backend_) << "dummy audio driver unavailable";
  }
  static AssetRef<AudioClip> Tone(double seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * static_cast<float>(std::sin(i * 0.05));
    return std::make_shared<AudioClip>("tone", 44100, 1, std::move(s));
  }
  // Waits until `done` or about `ms` milliseconds of wall time.
  static bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int i = 0; i < ms; ++i) {
      if (done()) return true;
      SleepMs(1);
    }
    return done();
  }
  bool WarningContains(std::string_view text) {
    for (const auto& line : log().Lines(LogLevel::Warning))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::unique_ptr<SdlMixerAudioBackend> backend_;
};

TEST_F(SdlMixerAudioBackendTest, AOneShotPlaysThenEnds) {
  EXPECT_EQ(backend_->driver(), "dummy");
  auto clip = Tone(0.04);
  VoiceId v = backend_->Play(clip, 0.5f, false);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(backend_->IsActive(v));
  EXPECT_TRUE(WaitFor([&] { return !backend_->IsActive(v); }, 600));
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(SdlMixerAudioBackendTest, ALoopKeepsPlayingPastItsLengthUntilStopped) {
  auto clip = Tone(0.03);
  VoiceId v = backend_->Play(clip, 0.5f, true);
  ASSERT_NE(v, 0u);
  SleepMs(150);  // five lengths of the clip
  EXPECT_TRUE(backend_->IsActive(v));
  backend_->Pause(v);
  EXPECT_TRUE(backend_->IsActive(v));
  backend_->Resume(v);
  backend_->SetVolume(v, 0.1f);
  backend_->Stop(v);
  EXPECT_FALSE(backend_->IsActive(v));
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(SdlMixerAudioBackendTest, VoicesOverlapAndAStaleIdNeverTouchesItsChannelsNextVoice) {
  auto clip = Tone(0.5);
  VoiceId a = backend_->Play(clip, 1.f, false);
  VoiceId b = backend_->Play(clip, 1.f, false);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(backend_->IsActive(a));
  EXPECT_TRUE(backend_->IsActive(b));
  backend_->Stop(a);
  VoiceId c = backend_->Play(clip, 1.f, false);  // takes a's channel
  EXPECT_FALSE(backend_->IsActive(a));
  backend_->Stop(a);  // stale: must not stop c
  EXPECT_TRUE(backend_->IsActive(c));
  // Four voices: the fifth is refused with a warning, not an error.
  backend_->Play(clip, 1.f, false);
  backend_->Play(clip, 1.f, false);
  EXPECT_EQ(backend_->Play(clip, 1.f, false), 0u);
  EXPECT_TRUE(WarningContains("all 4 voices busy"));
}

TEST_F(SdlMixerAudioBackendTest, DeviceCopiesOfDeadClipsAreDropped) {
  {
    auto clip = Tone(0.01);
    VoiceId v = backend_->Play(clip, 1.f, false);
    ASSERT_TRUE(WaitFor([&] { return !backend_->IsActive(v); }, 600));
  }
  EXPECT_EQ(backend_->CachedClipCount(), 1u);
  auto next = Tone(0.01);
  backend_->Play(next, 1.f, false);
  EXPECT_EQ(backend_->CachedClipCount(), 1u);  // the dead clip's copy went, the new one came
}

TEST_F(SdlMixerAudioBackendTest, AnUnknownDriverFallsBackToDummyWithAWarning) {
  backend_.reset();
  auto b = SdlMixerAudioBackend::Open({.driver = "no-such-driver"});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->driver(), "dummy");
  EXPECT_EQ(log().Lines(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(WarningContains("playing on the silent dummy driver"));
}

TEST_F(SdlMixerAudioBackendTest, OpeningWithoutADriverAlwaysGivesABackend) {
  backend_.reset();
  // The real device where there is one, else the dummy driver (this is what the app does).
  auto b = SdlMixerAudioBackend::Open();
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->driver().empty());
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(SdlMixerAudioBackendTest, TheSynthesisedMusicLoopsThroughAnAudioSource) {
  ScopedAudioBackend scope(std::move(backend_));
  auto& source = engine().CreateObject("Music").AddComponent<AudioSource>();
  // A 4.8 s loop of one held chord, and a short pluck over it.
  std::vector<float> loop = AudioSynthesiser::Silence(4.8);
  for (double semitones : {0.0, 4.0, 7.0}) {
    AudioSynthesiser::Note n;
    n.freq = AudioSynthesiser::Semitones(196.0, semitones);
    n.hold = 4.8;
    n.release = 0.5;
    AudioSynthesiser::AddNote(loop, n, true);
  }
  AudioSynthesiser::Normalise(loop, 0.5f);
  std::vector<float> pluck = AudioSynthesiser::Silence(0.05);
  AudioSynthesiser::AddNote(pluck, {.hold = 0.03, .freq = 1400.0, .decay = 0.008}, false);
  AudioSynthesiser::Finish(pluck, 0.8f, 0.001, 0.01);
  source.SetClip(AudioSynthesiser::Clip("loop", std::move(loop)));
  source.SetLoop(true);
  source.Play();
  source.PlayOneShot(AudioSynthesiser::Clip("pluck", std::move(pluck)), 0.5f);
  SleepMs(50);
  EXPECT_TRUE(source.isPlaying());
  source.SetMute(true);
  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  source.Resume();
  source.SetMute(false);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

}  // namespace
}  // namespace engine
