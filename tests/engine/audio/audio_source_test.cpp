/*
 * Drives an AudioSource and checks what reaches the audio backend: the recorded play, stop, pause
 * and resume requests, and the state and volume of single voices. Time passes only through Frames,
 * at 60 frames per second, so voices end at predictable frames without real sound or waiting.
 * Tests read voice ids from the recorded Play requests and use them to ask the backend about that
 * voice later.
 */
#include "engine/audio/audio_source.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/core/scene_object.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using Kind = AudioRequest::Kind;

// A silent clip of `seconds` (the null backend times voices by the clip's length).
AssetRef<AudioClip> Clip(const char* name, double seconds) {
  // One channel at 44100 Hz, so the sample count sets the length: 0.5 s becomes 22050 zero
  // samples.
  return std::make_shared<AudioClip>(name, 44100, 1, std::vector<float>(static_cast<std::size_t>(seconds * 44100), 0.f));
}

class AudioSourceTest : public testing::EngineTest {
 protected:
  // Members initialise in declaration order, so scope_ must stay declared before backend_, which
  // is taken from it. The cast relies on the backend passed in here being a NullAudioBackend.
  AudioSourceTest()
      : scope_(std::make_unique<NullAudioBackend>()),
        backend_(static_cast<NullAudioBackend&>(scope_.backend())),
        source_(engine().CreateObject("Speaker").AddComponent<AudioSource>()) {}

  ScopedAudioBackend scope_;
  NullAudioBackend& backend_;
  // A reference to a component of the "Speaker" object; it dangles once that object is destroyed.
  AudioSource& source_;
};

TEST_F(AudioSourceTest, OneShotsOverlapAtTheirVolumeTimesTheSourceVolume) {
  auto shot = Clip("shot", 0.5);
  source_.SetVolume(0.5f);
  source_.PlayOneShot(shot, 0.8f);
  Frames(6);  // 0.1 s later, the first still sounds
  source_.PlayOneShot(shot, 0.4f);
  auto plays = backend_.Requests(Kind::Play);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_NE(plays[0].voice, plays[1].voice);
  // Shot volume times source volume: 0.8 * 0.5 = 0.4, and 0.4 * 0.5 = 0.2 for the second.
  EXPECT_FLOAT_EQ(plays[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(plays[1].volume, 0.2f);
  EXPECT_FALSE(plays[0].loop);
  EXPECT_TRUE(backend_.IsActive(plays[0].voice));
  EXPECT_EQ(backend_.ActiveVoiceCount(), 2u);
  EXPECT_TRUE(source_.isPlaying());
  EXPECT_TRUE(backend_.Requests(Kind::Stop).empty());  // nothing cut off the first

  Frames(27);  // 0.55 s after the first: it ended, the second (0.45 s in) has not
  EXPECT_FALSE(backend_.IsActive(plays[0].voice));
  EXPECT_TRUE(source_.isPlaying());
  // The second shot has now had 27 + 6 = 33 frames, or 0.55 s, which is past its 0.5 s length.
  Frames(6);
  EXPECT_FALSE(source_.isPlaying());
}

TEST_F(AudioSourceTest, ALoopingClipPlaysUntilStopped) {
  source_.SetClip(Clip("music", 0.2));
  source_.SetLoop(true);
  source_.SetVolume(0.7f);
  source_.Play();
  auto plays = backend_.Requests(Kind::Play);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_TRUE(plays[0].loop);
  EXPECT_FLOAT_EQ(plays[0].volume, 0.7f);
  Frames(120);  // ten times its length
  EXPECT_TRUE(source_.isPlaying());
  source_.Stop();
  EXPECT_FALSE(source_.isPlaying());
  // Exactly one stop request, from Stop() itself: repeating the clip does not issue any.
  EXPECT_EQ(backend_.Requests(Kind::Stop).size(), 1u);
}

TEST_F(AudioSourceTest, PauseHoldsEveryVoiceAndResumeContinuesWhereItStood) {
  source_.SetClip(Clip("music", 1.0));
  source_.Play();
  source_.PlayOneShot(Clip("fx", 0.5));
  Frames(12);  // 0.2 s in
  source_.Pause();
  EXPECT_TRUE(source_.isPaused());
  EXPECT_FALSE(source_.isPlaying());
  // One request per voice: the clip and the one-shot are paused separately.
  EXPECT_EQ(backend_.Requests(Kind::Pause).size(), 2u);
  Frames(120);  // paused time does not count
  source_.Resume();
  EXPECT_TRUE(source_.isPlaying());
  EXPECT_EQ(backend_.Requests(Kind::Resume).size(), 2u);
  // 12 + 30 = 42 frames of play, past the one-shot's 0.5 s but short of the clip's 1.0 s. Had the
  // 120 paused frames counted, both would have ended.
  Frames(30);  // 0.7 s of play: the one-shot ended, the clip goes on
  EXPECT_EQ(backend_.ActiveVoiceCount(), 1u);
  EXPECT_TRUE(source_.isPlaying());
  Frames(24);  // 1.1 s of play
  EXPECT_FALSE(source_.isPlaying());
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStoppingAndUnmuteRestoresTheVolume) {
  source_.SetVolume(0.6f);
  source_.SetClip(Clip("music", 5.0));
  source_.SetLoop(true);
  // Muted before playing, so the voices must start at volume 0 rather than be turned down
  // afterwards.
  source_.SetMute(true);
  source_.Play();
  source_.PlayOneShot(Clip("fx", 1.0), 0.5f);
  auto plays = backend_.Requests(Kind::Play);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].volume, 0.f);
  EXPECT_EQ(plays[1].volume, 0.f);
  EXPECT_TRUE(source_.isPlaying());  // running silently
  Frames(30);
  source_.SetMute(false);
  EXPECT_FLOAT_EQ(backend_.VolumeOf(plays[0].voice), 0.6f);
  // The one-shot's own factor survives the mute: 0.6 * 0.5 = 0.3. At 30 frames, 0.5 s into its 1.0
  // s, it is still active.
  EXPECT_FLOAT_EQ(backend_.VolumeOf(plays[1].voice), 0.3f);
  EXPECT_TRUE(backend_.Requests(Kind::Stop).empty());
  source_.SetVolume(2.f);  // clamped
  EXPECT_FLOAT_EQ(source_.volume(), 1.f);
  EXPECT_FLOAT_EQ(backend_.VolumeOf(plays[0].voice), 1.f);
}

TEST_F(AudioSourceTest, PlayRestartsTheClipAndANewClipStopsTheOld) {
  auto a = Clip("a", 1.0);
  source_.SetClip(a);
  source_.Play();
  source_.Play();
  auto plays = backend_.Requests(Kind::Play);
  ASSERT_EQ(plays.size(), 2u);
  // Unlike PlayOneShot, a second Play replaces the clip's voice instead of overlapping it.
  EXPECT_FALSE(backend_.IsActive(plays[0].voice));
  EXPECT_TRUE(backend_.IsActive(plays[1].voice));
  source_.SetClip(a);  // the same clip: nothing happens
  EXPECT_TRUE(backend_.IsActive(plays[1].voice));
  source_.SetClip(Clip("b", 1.0));
  EXPECT_FALSE(backend_.IsActive(plays[1].voice));
  EXPECT_FALSE(source_.isPlaying());
  source_.SetClip(nullptr);
  source_.Play();  // no clip: nothing to play, no error
  // Still the two requests from the start of the test: neither changing the clip nor playing
  // without one added any.
  EXPECT_EQ(backend_.Requests(Kind::Play).size(), 2u);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingTheSourceStopsItsVoices) {
  source_.SetClip(Clip("music", 5.0));
  source_.Play();
  source_.SetEnabled(false);
  EXPECT_EQ(backend_.ActiveVoiceCount(), 0u);
  source_.SetEnabled(true);
  source_.Play();
  source_.PlayOneShot(Clip("fx", 5.0));
  // The new clip voice and the one-shot; the voice stopped by disabling has not come back.
  EXPECT_EQ(backend_.ActiveVoiceCount(), 2u);
  Engine::Destroy(source_.gameObject());
  // One frame lets the destruction take effect. From here the check asks the backend alone, since
  // source_ may no longer be used.
  Frames(1);
  EXPECT_EQ(backend_.ActiveVoiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnEnableStartsTheClip) {
  auto& other = engine().CreateObject("Radio");
  // Deactivated before the component is added, so the clip and the flag can be set before the
  // source is first enabled. The empty request list below confirms that setting them starts
  // nothing.
  other.SetActive(false);
  auto& radio = other.AddComponent<AudioSource>();
  radio.SetClip(Clip("music", 5.0));
  radio.SetPlayOnEnable(true);
  EXPECT_TRUE(backend_.Requests(Kind::Play).empty());
  other.SetActive(true);
  EXPECT_EQ(backend_.Requests(Kind::Play).size(), 1u);
  EXPECT_TRUE(radio.isPlaying());
}

}  // namespace
}  // namespace engine
