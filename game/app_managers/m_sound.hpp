#pragma once
// MSound: the game's music and sound effects, on two audio sources set in the scene (one looping the
// music, one playing overlapping one-shots), with clips from SoundsConfig.
//
// Both switches start off (sources muted, music not startable) and follow the saved sound switch
// (MData::SoundEnabled) from the moment MData registers. Every click of a button bound by a UI entity
// plays the UIButtonClick effect. Muting never stops the music: it keeps running silently and is heard
// again where it stands. Music that was asked for while sound was off is not started by switching sound
// on later; only the next PlayMusic starts it.
//
// Synthesised clips may wait to be made (SynthesisedClip): PlayMusic has the music and the configured
// effects made over the next frames, and an effect played before that is made as it is played.
// A synthesised music clip still being made (SynthesisedClip::Prepare, asked by PlayMusic) starts when
// its samples are in, as the request left it: paused if PauseMusic came meanwhile, not at all if other
// music was asked for since.
//
// Lines are written as "[SoundManager]: ...", straight to the engine's log.

#include "engine/async/task.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/configs/sound_types.hpp"
#include "game/configs/sounds_config.hpp"

namespace game {

class MSound final : public corvane::Manager<MSound> {
  ENGINE_OBJECT(MSound, corvane::Manager<MSound>)

 public:
  // Effects may play; false mutes both sources.
  engine::ObservableValue<bool> SoundEnabled{false};
  // PlayMusic may start the music.
  engine::ObservableValue<bool> MusicEnabled{false};

  // Scene settings, read at each initialisation.
  engine::AssetRef<SoundsConfig> _soundsConfig;
  engine::Ref<engine::AudioSource> _musicSource;
  engine::Ref<engine::AudioSource> _soundSource;

  // The configured effect, once, over whatever the effects source plays.
  void PlaySound(SoundTypes soundType);
  // `clip` once on the effects source at `volume` (0..1); nothing for a null clip.
  void PlaySound(const engine::AssetRef<engine::AudioClip>& clip, float volume = 1.f);
  // Sets the configured music on the music source (looping) unless it is set already, and starts it
  // when music is enabled.
  void PlayMusic(MusicTypes musicType);
  void PauseMusic();
  void ResumeMusic();

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;
  void OnManagerDisable() override;

 private:
  void ApplyMute(bool soundEnabled);

  // The start of music whose clip is still being made; empty when none waits.
  engine::Disposable pendingMusic_;
  // PauseMusic came while the music waited.
  bool pendingMusicPaused_ = false;
};

}  // namespace game
