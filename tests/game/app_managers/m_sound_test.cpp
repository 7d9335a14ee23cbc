/*
 * Exercises MSound over an audio backend that records requests instead of playing them, so a test
 * can compare clip, loop flag and volume as text. MakeSound puts the manager into the active
 * scene, and MakeData and MakeUI then supply the two managers it works with: the first brings the
 * saved sound switch, the second the button click event. Config, clips and both audio sources are
 * shared through the fixture, so a test can change them behind the manager's back and watch the
 * next request. Calls go either to the manager directly or through the game::Sound facade, which
 * needs a registered manager. A derived fixture swaps in clips whose samples are made over several
 * frames.
 */
#include "game/app_managers/m_sound.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "framework/core/ui/ui_config.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_managers/sound.hpp"
#include "game/audio/clip_synthesis.hpp"
#include "game/audio/music_bed.hpp"
#include "game/audio/sound_recipes.hpp"
#include "game/audio/synthesised_clip.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::AudioRequest;
using engine::AudioSource;
using engine::LogLevel;
using game::MSound;
using game::MusicTypes;
using game::SoundTypes;
using Kind = engine::AudioRequest::Kind;

// The samples come from the Click recipe whatever the name is; only the name tells clips apart in
// the strings that Played() builds.
engine::AssetRef<engine::AudioClip> Clip(const std::string& name) {
  auto clip = game::SoundRecipes::Make(game::SynthSound::Click);
  clip->SetName(name);
  return clip;
}

// MSound on an object whose two children carry the sources, with a config made here: every effect but
// Jump, whose absence is a case; Web's clip is missing.
class MSoundTest : public ServicesTest {
 protected:
  // audio_ is the first member declared, so the recording backend is installed before anything
  // else here and removed last. The clips have default initialisers and exist by the time this
  // body runs, although they are declared further down.
  MSoundTest() : audio_(std::make_unique<engine::NullAudioBackend>()) {
    config_ = std::make_shared<game::SoundsConfig>();
    config_->Music[MusicTypes::DefaultMusic] = {music_, 0.4f};
    config_->Sounds[SoundTypes::UIButtonClick] = {click_, 0.5f};
    config_->Sounds[SoundTypes::Shoot] = {shot_, 0.8f};
    config_->Sounds[SoundTypes::Web] = {nullptr, 1.f};
  }

  // The downcast holds because the constructor put a NullAudioBackend into audio_; a test that
  // installs another kind of backend must not call this.
  engine::NullAudioBackend& backend() { return static_cast<engine::NullAudioBackend&>(audio_.backend()); }

  // The flags pick which of the three settings are set.
  MSound& MakeSound(bool config = true, bool musicSource = true, bool soundSource = true) {
    // The object is assembled outside the scene and adopted last, so the settings are in place
    // when the manager starts. Its start-up errors are already logged when this returns, which the
    // test of missing settings relies on.
    auto object = std::make_unique<engine::SceneObject>("MSound");
    // Both sources are created whatever the flags say, so the fixture's pointers are valid even
    // when the manager is not given them.
    music_source_ = &object->CreateChild("MusicSource").AddComponent<AudioSource>();
    sound_source_ = &object->CreateChild("SoundSource").AddComponent<AudioSource>();
    MSound& sound = object->AddComponent<MSound>();
    if (config) sound._soundsConfig = config_;
    if (musicSource) sound._musicSource = music_source_;
    if (soundSource) sound._soundSource = sound_source_;
    engine().activeScene().Adopt(std::move(object));
    return sound;
  }
  corvane::UIManager& MakeUI() {
    // The callback fills in the UI config while the manager is being made, so no test has to
    // supply one.
    return Make<corvane::UIManager>("UIManager", [](corvane::UIManager& ui) {
      ui._uiConfig = std::make_shared<corvane::UIConfig>();
    });
  }
  // Turns the recorded requests of one kind into lines such as "music loop @0.40", in the order
  // they were made. The list grows until ClearRequests, so later checks in a test still see the
  // earlier lines.
  std::vector<std::string> Played(Kind kind = Kind::Play) const {
    std::vector<std::string> out;
    for (const AudioRequest& r : static_cast<const engine::NullAudioBackend&>(audio_.backend()).Requests(kind))
      out.push_back(r.clip + (r.loop ? " loop" : "") + " @" + std::to_string(r.volume).substr(0, 4));
    return out;
  }

  engine::ScopedAudioBackend audio_;
  engine::AssetRef<engine::AudioClip> music_ = Clip("music");
  engine::AssetRef<engine::AudioClip> click_ = Clip("click");
  engine::AssetRef<engine::AudioClip> shot_ = Clip("shot");
  std::shared_ptr<game::SoundsConfig> config_;
  // Not owned: the scene object made by MakeSound holds both sources, so these dangle once that
  // object is destroyed and are replaced by the next MakeSound.
  AudioSource* music_source_ = nullptr;
  AudioSource* sound_source_ = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(MSoundTest, EachMissingSettingIsItsOwnLineThenTheManagerNeverRegisters) {
  struct Case {
    bool config, music, sound;
    Lines errors;
  };
  const std::vector<Case> cases = {
      {false, true, true, {"[SoundManager]: SoundConfig is not stated"}},
      {true, false, true, {"[SoundManager]: MusicSource is not stated"}},
      {true, true, false, {"[SoundManager]: SoundSource is not stated"}},
      // All three are checked before giving up.
      {false, false, false,
       {"[SoundManager]: SoundConfig is not stated", "[SoundManager]: MusicSource is not stated",
        "[SoundManager]: SoundSource is not stated"}},
  };
  for (const Case& c : cases) {
    log().Clear();
    MSound& sound = MakeSound(c.config, c.music, c.sound);
    // The final line is common to the four cases, so the table lists only what comes before it.
    // Comparing whole lists also fixes the order: config, music source, sound source, then the
    // summary.
    Lines expected = c.errors;
    expected.push_back("[SoundManager]: Couldn't initialize due to errors");
    EXPECT_EQ(log().Lines(LogLevel::Error), expected);
    EXPECT_EQ(corvane::Managers::Resolve<MSound>(), nullptr);
    // Removes this case's manager at once, so that the next case starts with none in the scene.
    engine::Engine::DestroyNow(sound.gameObject());
  }
  // Every facade call then fails with its own line.
  log().Clear();
  game::Sound::PlaySound(SoundTypes::Shoot);
  game::Sound::PlayMusic(MusicTypes::DefaultMusic);
  EXPECT_EQ(log().Lines(LogLevel::Error), (Lines{"[MSound]: Action failed. Sound Manager is not initialized yet.",
                                                 "[MSound]: Action failed. Sound Manager is not initialized yet."}));
  // The failed calls must stop at the log line: nothing reaches the backend.
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(MSoundTest, StartsMutedAndSilentUntilTheSavedSwitchArrivesThenFollowsIt) {
  // With no MData or UIManager yet, the manager can only show its starting state: both sources
  // muted and both switches off.
  MSound& sound = MakeSound();
  EXPECT_TRUE(music_source_->mute());
  EXPECT_TRUE(sound_source_->mute());
  EXPECT_FALSE(sound.SoundEnabled.Value());
  EXPECT_FALSE(sound.MusicEnabled.Value());
  sound.PlaySound(SoundTypes::Shoot);
  EXPECT_TRUE(Played().empty());
  // Waiting for the saved progress: not registered yet.
  EXPECT_EQ(corvane::Managers::Resolve<MSound>(), nullptr);

  game::MData& data = MakeData();  // the saved switch defaults to on
  MakeUI();
  EXPECT_EQ(corvane::Managers::Resolve<MSound>(), &sound);
  EXPECT_TRUE(sound.SoundEnabled.Value());
  EXPECT_TRUE(sound.MusicEnabled.Value());
  EXPECT_FALSE(music_source_->mute());
  EXPECT_FALSE(sound_source_->mute());

  // One saved switch drives both of the manager's values and both sources; the change arrives
  // during the assignment, without a frame in between.
  data.SoundEnabled = false;
  EXPECT_FALSE(sound.SoundEnabled.Value());
  EXPECT_FALSE(sound.MusicEnabled.Value());
  EXPECT_TRUE(music_source_->mute());
  EXPECT_TRUE(sound_source_->mute());
}

TEST_F(MSoundTest, EffectsPlayOnceAtTheirVolumeOverlappingAndNotAtAllWithSoundOff) {
  MSound& sound = MakeSound();
  MakeData();
  MakeUI();
  sound.PlaySound(SoundTypes::Shoot);
  sound.PlaySound(SoundTypes::Shoot);
  // This overload takes the clip and volume directly and skips the config, hence 0.25 and not the
  // 0.5 configured for the click.
  sound.PlaySound(click_, 0.25f);
  EXPECT_EQ(Played(), (Lines{"shot @0.80", "shot @0.80", "click @0.25"}));
  // Three requests without a frame between them leave three voices active, so a second shot does
  // not cut off the first.
  EXPECT_EQ(backend().ActiveVoiceCount(), 3u);  // one-shots overlap
  Frames(1);

  // Drops the three earlier requests, so that an empty list below means that none was made with
  // the sound off.
  backend().ClearRequests();
  Registered<game::MData>().SoundEnabled = false;
  sound.PlaySound(SoundTypes::Shoot);
  sound.PlaySound(click_);
  game::Sound::PlaySound(SoundTypes::Shoot);
  EXPECT_TRUE(Played().empty());
  // A call made while the sound is off is ignored quietly; it does not count as a failure.
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(MSoundTest, AMissingEntryOrClipIsAnErrorLinePerRequestAndTheManagerStaysUsable) {
  MSound& sound = MakeSound();
  MakeData();
  MakeUI();
  log().Clear();
  // Jump is asked for through the facade and then directly, and each call adds one line, so
  // repeated misses are not merged.
  game::Sound::PlaySound(SoundTypes::Jump);
  sound.PlaySound(SoundTypes::Jump);
  sound.PlaySound(SoundTypes::Web);
  // The manager shares this config object, so the change is seen by the next request without a
  // restart. Clearing the map tests a missing entry; the null clip set below tests an entry
  // without a clip.
  config_->Music.clear();
  sound.PlayMusic(MusicTypes::DefaultMusic);
  config_->Music[MusicTypes::DefaultMusic] = {nullptr, 1.f};
  sound.PlayMusic(MusicTypes::DefaultMusic);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (Lines{"[SoundManager]: Jump sound is missing", "[SoundManager]: Jump sound is missing",
                   "[SoundManager]: sound audio clip is missing", "[SoundManager]: DefaultMusic music is missing",
                   "[SoundManager]: music audio clip is missing"}));
  EXPECT_TRUE(Played().empty());
  // After five failures a valid effect still plays, and it is the only request the backend has
  // seen.
  game::Sound::PlaySound(SoundTypes::Shoot);
  EXPECT_EQ(Played(), (Lines{"shot @0.80"}));
}

TEST_F(MSoundTest, MusicLoopsOnItsSourceAndAskingAgainForTheSetMusicKeepsItsVolume) {
  MSound& sound = MakeSound();
  MakeData();
  MakeUI();
  game::Sound::PlayMusic(MusicTypes::DefaultMusic);
  EXPECT_EQ(music_source_->clip(), music_);
  EXPECT_TRUE(music_source_->loop());
  EXPECT_FLOAT_EQ(music_source_->volume(), 0.4f);
  EXPECT_TRUE(music_source_->isPlaying());
  EXPECT_EQ(Played(), (Lines{"music loop @0.40"}));

  // A volume changed since (by the player's mixer, say) is not reset by asking for the same music.
  music_source_->SetVolume(0.9f);
  // Source and config now disagree with the first request, 0.9 against 0.1. Asking again must
  // leave 0.9, which shows that the volume is applied only when the clip on the source changes.
  config_->Music[MusicTypes::DefaultMusic].Volume = 0.1f;
  sound.PlayMusic(MusicTypes::DefaultMusic);
  EXPECT_FLOAT_EQ(music_source_->volume(), 0.9f);

  // Pausing and resuming act on the source's own state: a paused source reports isPaused and not
  // isPlaying.
  sound.PauseMusic();
  EXPECT_TRUE(music_source_->isPaused());
  EXPECT_FALSE(music_source_->isPlaying());
  sound.ResumeMusic();
  EXPECT_FALSE(music_source_->isPaused());
  EXPECT_TRUE(music_source_->isPlaying());
}

TEST_F(MSoundTest, MutingKeepsTheMusicRunningAndSwitchingBackUnmutesItWhereItStands) {
  MSound& sound = MakeSound();
  game::MData& data = MakeData();
  MakeUI();
  sound.PlayMusic(MusicTypes::DefaultMusic);
  // The voice id is kept so that the same voice can be checked after the switch goes off and on.
  // at(0) throws if no music was started, so the test cannot go on with a made-up id.
  const engine::VoiceId voice = backend().Requests(Kind::Play).at(0).voice;
  Frames(30);
  data.SoundEnabled = false;
  EXPECT_TRUE(music_source_->isPlaying());
  // Muting shows as volume 0 on a voice that is still active; the 0.4 from the config returns when
  // the switch does.
  EXPECT_FLOAT_EQ(backend().VolumeOf(voice), 0.f);
  Frames(30);
  data.SoundEnabled = true;
  EXPECT_FLOAT_EQ(backend().VolumeOf(voice), 0.4f);
  EXPECT_TRUE(backend().IsActive(voice));
  // Not restarted: still the one voice.
  EXPECT_EQ(backend().Requests(Kind::Play).size(), 1u);
}

TEST_F(MSoundTest, MusicAskedForWithSoundOffStaysOffUntilTheNextRequest) {
  MSound& sound = MakeSound();
  game::MData& data = MakeData();
  // Set before MakeUI, so the manager takes over a switch that is already off when it finishes
  // starting.
  data.SoundEnabled = false;
  MakeUI();
  game::Sound::PlayMusic(MusicTypes::DefaultMusic);  // what the start sequence does
  EXPECT_EQ(music_source_->clip(), music_);          // set, but not started
  EXPECT_FALSE(music_source_->isPlaying());
  // Turning the switch on does not start music that was refused earlier; the clip only waits on
  // the source until someone asks again.
  data.SoundEnabled = true;
  Frames(10);
  EXPECT_FALSE(music_source_->isPlaying());
  EXPECT_TRUE(Played().empty());
  sound.PlayMusic(MusicTypes::DefaultMusic);
  EXPECT_TRUE(music_source_->isPlaying());
  EXPECT_EQ(Played(), (Lines{"music loop @0.40"}));
}

TEST_F(MSoundTest, AButtonClickPlaysTheClickSoundSubjectToTheSoundSwitch) {
  MakeSound();
  game::MData& data = MakeData();
  corvane::UIManager& ui = MakeUI();
  ui.UiButtonClicked.Execute();
  EXPECT_EQ(Played(), (Lines{"click @0.50"}));
  data.SoundEnabled = false;
  ui.UiButtonClicked.Execute();
  // Still one line: the second click reached the manager with the switch off and added no request.
  EXPECT_EQ(Played(), (Lines{"click @0.50"}));
}

TEST_F(MSoundTest, DisablingEndsEveryBindingAndTheNextEnableBindsOnce) {
  MSound& sound = MakeSound();
  game::MData& data = MakeData();
  corvane::UIManager& ui = MakeUI();
  // Disabling takes the manager out of the registry and cuts both subscriptions, the button click
  // and the saved switch. SoundEnabled keeps its last value, true, which is how the test sees that
  // the change to false was not followed.
  sound.SetEnabled(false);
  EXPECT_EQ(corvane::Managers::Resolve<MSound>(), nullptr);
  ui.UiButtonClicked.Execute();
  data.SoundEnabled = false;
  EXPECT_TRUE(sound.SoundEnabled.Value());  // no longer follows the saved switch
  EXPECT_TRUE(Played().empty());

  // The saved switch is put back before enabling, so that the click below is audible. Exactly one
  // line then proves that the old click binding was not left beside the new one.
  data.SoundEnabled = true;
  sound.SetEnabled(true);
  EXPECT_EQ(corvane::Managers::Resolve<MSound>(), &sound);
  ui.UiButtonClicked.Execute();
  EXPECT_EQ(Played(), (Lines{"click @0.50"}));
}

TEST_F(MSoundTest, ADisableWhileWaitingForTheSavedProgressDropsThatWait) {
  MSound& sound = MakeSound();
  // The first start is still waiting for MData here. If that wait survived the disable, two starts
  // would finish when the data arrives and one click would play twice.
  sound.SetEnabled(false);
  sound.SetEnabled(true);
  MakeData();
  corvane::UIManager& ui = MakeUI();
  EXPECT_EQ(corvane::Managers::Resolve<MSound>(), &sound);
  ui.UiButtonClicked.Execute();
  // One binding, from the second initialisation only.
  EXPECT_EQ(Played(), (Lines{"click @0.50"}));
}

TEST_F(MSoundTest, WithoutSavedProgressItRegistersAfterTheTimeOutWithSoundOff) {
  MSound& sound = MakeSound();
  corvane::UIManager& ui = MakeUI();
  // Runs just past the default time-out, so that the wait for MData has ended and the start goes
  // on without it.
  engine().RunFor(corvane::ManagersContainer::DEFAULT_TIMEOUT + 0.1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "[ManagersContainer]: Awaiting for game::MData Manager timed out!"));
  EXPECT_EQ(corvane::Managers::Resolve<MSound>(), &sound);
  EXPECT_FALSE(sound.SoundEnabled.Value());
  EXPECT_TRUE(music_source_->mute());
  ui.UiButtonClicked.Execute();
  sound.PlayMusic(MusicTypes::DefaultMusic);
  // The click and the music request are both silent, because the switch never left its starting
  // value of off.
  EXPECT_TRUE(Played().empty());
}

TEST_F(MSoundTest, TheShippedTemplateRegistersWithEveryClipInPlace) {
  auto tmpl = assets().Load<engine::Template>("prefabs/managers/m_sound.prefab.json");
  ASSERT_NE(tmpl, nullptr);
  engine::SceneObject& object = engine::Instantiate(*tmpl);
  MakeData();
  MakeUI();
  MSound* sound = object.GetComponent<MSound>();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(corvane::Managers::Resolve<MSound>(), sound);
  // Cleared after start-up, so that the error check below covers only the play requests.
  log().Clear();
  for (SoundTypes type : engine::EnumValues<SoundTypes>()) game::Sound::PlaySound(type);
  game::Sound::PlayMusic(MusicTypes::DefaultMusic);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
  // One request for each sound type, plus one for the music. A type without an entry or a clip
  // would make the count fall short as well as log an error.
  EXPECT_EQ(backend().Requests(Kind::Play).size(), engine::EnumValues<SoundTypes>().size() + 1);
  EXPECT_TRUE(sound->_musicSource->isPlaying());
  EXPECT_TRUE(sound->_musicSource->loop());
}

// Clips made over frames, as the game's run makes them: the music and an effect that wait for their samples.
class MSoundWaitingClipsTest : public MSoundTest {
 protected:
  // The base constructor has already filled config_, so this replaces the music entry and adds the
  // Jump entry that the base leaves out.
  MSoundWaitingClipsTest() {
    game::ClipSynthesis::Install({{}, 0.0});
    bed_->kind = game::SynthesisedClip::Kind::MusicBed;
    bed_->music = {.tempo = 200.f, .bars = 4};
    bed_->SetName("bed");
    // Kind, music settings and name are set first, so the clip is fully described when OnLoaded
    // runs.
    bed_->OnLoaded();
    jump_->kind = game::SynthesisedClip::Kind::Jump;
    jump_->SetName("jump");
    jump_->OnLoaded();
    config_->Music[MusicTypes::DefaultMusic] = {bed_, 0.4f};
    config_->Sounds[SoundTypes::Jump] = {jump_, 0.6f};
  }
  void FramesUntilMade() {
    // The limit of 2000 frames turns a clip that is never made into a failed assertion instead of
    // an endless loop. The assertion leaves only this helper; the calling test carries on after
    // it.
    for (int i = 0; i < 2000 && !bed_->made(); ++i) Frames(1);
    ASSERT_TRUE(bed_->made());
  }
  std::shared_ptr<game::SynthesisedClip> bed_ = std::make_shared<game::SynthesisedClip>();
  std::shared_ptr<game::SynthesisedClip> jump_ = std::make_shared<game::SynthesisedClip>();
};

TEST_F(MSoundWaitingClipsTest, MusicAskedForBeforeItIsMadeStartsOnceMadeAsTheRequestsLeftIt) {
  MSound& sound = MakeSound();
  MakeData();
  MakeUI();
  sound.PlayMusic(MusicTypes::DefaultMusic);
  EXPECT_EQ(music_source_->clip(), bed_);
  EXPECT_TRUE(Played().empty()) << "no empty clip played in its place";
  // Two frames are enough for the short jump but not for the music bed, so the request is still
  // waiting here.
  Frames(2);
  EXPECT_FALSE(bed_->made());
  EXPECT_TRUE(jump_->made()) << "the configured effects are made meanwhile";
  FramesUntilMade();
  EXPECT_EQ(Played(), (Lines{"bed loop @0.40"}));
  EXPECT_TRUE(music_source_->isPlaying());
  // The finished clip must be as long as a bed built directly from the same settings.
  EXPECT_EQ(music_source_->clip()->frameCount(), game::MusicBed::Make(bed_->music)->frameCount());
}

TEST_F(MSoundWaitingClipsTest, APauseMeanwhileStartsItPausedAndOtherMusicMeanwhileNeverStartsIt) {
  MSound& sound = MakeSound();
  MakeData();
  MakeUI();
  sound.PlayMusic(MusicTypes::DefaultMusic);
  // The pause arrives while the music has no voice yet. It is remembered: the play request is
  // still made once the bed is ready, but the source ends up paused.
  sound.PauseMusic();
  FramesUntilMade();
  EXPECT_EQ(Played(), (Lines{"bed loop @0.40"}));
  EXPECT_TRUE(music_source_->isPaused());
  sound.ResumeMusic();
  EXPECT_TRUE(music_source_->isPlaying());

  // Asked for, then replaced on the source before it was made: it stays silent.
  auto other = std::make_shared<game::SynthesisedClip>();
  other->kind = game::SynthesisedClip::Kind::MusicBed;
  other->music = {.tempo = 190.f, .bars = 4};
  other->OnLoaded();
  config_->Music[MusicTypes::DefaultMusic] = {other, 0.4f};
  sound.PlayMusic(MusicTypes::DefaultMusic);
  // Replaces the clip directly on the source, so the waiting request no longer matches what is set
  // there.
  music_source_->SetClip(music_);
  for (int i = 0; i < 2000 && !other->made(); ++i) Frames(1);
  ASSERT_TRUE(other->made());
  // The one line is the first bed's; the second bed was made but never played.
  EXPECT_EQ(Played().size(), 1u);
  EXPECT_FALSE(music_source_->isPlaying());
}

TEST_F(MSoundWaitingClipsTest, AnEffectPlayedBeforeItIsMadeIsMadeAndPlaysAtOnce) {
  MSound& sound = MakeSound();
  MakeData();
  MakeUI();
  EXPECT_FALSE(jump_->made());
  // No frame runs between the request and the checks, so the samples must be made inside this
  // call. An effect cannot wait as the music does.
  sound.PlaySound(SoundTypes::Jump);
  EXPECT_TRUE(jump_->made());
  EXPECT_EQ(Played(Kind::Play), (Lines{"jump @0.60"}));
  // Making the clip on demand must give the same samples as the plain Jump recipe.
  EXPECT_EQ(jump_->samples(), game::SoundRecipes::Make(game::SynthSound::Jump)->samples());
}

}  // namespace
}  // namespace gametest
