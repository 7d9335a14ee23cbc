#include "game/app_managers/m_sound.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/audio/synthesised_clip.hpp"

namespace game {

namespace {
constexpr const char* kPrefix = "[SoundManager]: ";

void Error(const std::string& text) { engine::Log::Error(kPrefix + text); }
}  // namespace

void MSound::VisitFields(engine::FieldVisitor& v) {
  Manager<MSound>::VisitFields(v);
  v.Field("_soundsConfig", _soundsConfig);
  v.Field("_musicSource", _musicSource);
  v.Field("_soundSource", _soundSource);
}

engine::Task<> MSound::ManagerInitialization() {
  bool stated = true;
  if (!_soundsConfig) {
    Error("SoundConfig is not stated");
    stated = false;
  }
  if (!_musicSource) {
    Error("MusicSource is not stated");
    stated = false;
  }
  if (!_soundSource) {
    Error("SoundSource is not stated");
    stated = false;
  }
  if (!stated) {
    Error("Couldn't initialize due to errors");
    AbortRegistration();
    co_return;
  }

  LifetimeDisposables.Add(SoundEnabled.Subscribe([this](const bool& enabled) { ApplyMute(enabled); }));

  const SetUp stillOurs = CurrentSetUp();

  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (!stillOurs) co_return;
  // Without saved progress (its lookup timed out, with its own error lines) sound stays off.
  if (data) {
    LifetimeDisposables.Add(data->SoundEnabled.Subscribe([this](const bool& enabled) {
      SoundEnabled = enabled;
      MusicEnabled = enabled;
    }));
  }

  corvane::UIManager* ui = co_await corvane::Managers::ResolveAsync<corvane::UIManager>();
  if (!stillOurs) co_return;
  if (ui) LifetimeDisposables.Add(ui->UiButtonClicked.Subscribe([this] { PlaySound(SoundTypes::UIButtonClick); }));
}

void MSound::ApplyMute(bool soundEnabled) {
  if (engine::AudioSource* music = _musicSource.Get()) music->SetMute(!soundEnabled);
  if (engine::AudioSource* sound = _soundSource.Get()) sound->SetMute(!soundEnabled);
}

void MSound::PlaySound(SoundTypes soundType) {
  if (!_soundsConfig) return;
  auto entry = _soundsConfig->Sounds.find(soundType);
  if (entry == _soundsConfig->Sounds.end()) {
    Error(std::string(engine::EnumName(soundType)) + " sound is missing");
    return;
  }
  if (!entry->second.Clip) {
    Error("sound audio clip is missing");
    return;
  }
  PlaySound(entry->second.Clip, entry->second.Volume);
}

void MSound::PlaySound(const engine::AssetRef<engine::AudioClip>& clip, float volume) {
  if (!SoundEnabled.Value() || !clip) return;
  // An effect still waiting is made now (a millisecond or two): it plays at once, as asked.
  if (auto* synthesised = dynamic_cast<SynthesisedClip*>(clip.get())) synthesised->MakeNow();
  if (engine::AudioSource* source = _soundSource.Get()) source->PlayOneShot(clip, volume);
}

void MSound::PlayMusic(MusicTypes musicType) {
  if (!_soundsConfig) return;
  auto entry = _soundsConfig->Music.find(musicType);
  if (entry == _soundsConfig->Music.end()) {
    Error(std::string(engine::EnumName(musicType)) + " music is missing");
    return;
  }
  const AudioClipParameters& music = entry->second;
  if (!music.Clip) {
    Error("music audio clip is missing");
    return;
  }
  engine::AudioSource* source = _musicSource.Get();
  if (!source) return;
  if (source->clip() != music.Clip) {
    pendingMusic_.Dispose();
    source->SetClip(music.Clip);
    source->SetVolume(music.Volume);
    source->SetLoop(true);
  }
  // Made even when it may not start now: it is then ready (and cached) for a later request.
  auto* synthesised = dynamic_cast<SynthesisedClip*>(music.Clip.get());
  if (synthesised) synthesised->Prepare();
  // The start sequence asks for the music once the menu shows: the effects are made from then on too,
  // each at a frame of its own, before a player can ask for them.
  for (const auto& [type, effect] : _soundsConfig->Sounds)
    if (auto* clip = dynamic_cast<SynthesisedClip*>(effect.Clip.get())) clip->Prepare();
  if (!MusicEnabled.Value()) return;
  if (synthesised && !synthesised->made()) {
    pendingMusicPaused_ = false;
    if (pendingMusic_.IsEmpty())
      pendingMusic_ = synthesised->Made.Subscribe([this, clip = music.Clip] {
        engine::AudioSource* waiting = _musicSource.Get();
        const bool stillAsked = waiting && waiting->clip() == clip;
        const bool paused = pendingMusicPaused_;
        // Ends this very subscription: nothing the lambda holds is read after it.
        pendingMusic_.Dispose();
        if (!stillAsked) return;
        waiting->Play();
        if (paused) waiting->Pause();
      });
    return;
  }
  source->Play();
}

void MSound::PauseMusic() {
  if (!pendingMusic_.IsEmpty()) pendingMusicPaused_ = true;
  if (engine::AudioSource* source = _musicSource.Get()) source->Pause();
}

void MSound::ResumeMusic() {
  pendingMusicPaused_ = false;
  if (engine::AudioSource* source = _musicSource.Get()) source->Resume();
}

void MSound::OnManagerDisable() { pendingMusic_.Dispose(); }

}  // namespace game
