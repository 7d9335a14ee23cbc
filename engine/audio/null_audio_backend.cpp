/*
 * Voices sit in a table keyed by id, and nothing updates them as time passes: whether one is still
 * playing is worked out from the clock when asked. Each control call is logged first and then
 * applied to the table, so requests for unknown voices are logged too. Finished or stopped voices
 * stay in the table until a later Play sweeps them out.
 */
#include "engine/audio/null_audio_backend.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/core/time.hpp"

namespace engine {

double NullAudioBackend::Now() { return Time::realtimeSinceStartup(); }

// Started at 10 s, paused at 12 and resumed at 20, a voice at 21 has played 2 + (21 - 20) = 3
// seconds.
double NullAudioBackend::Played(const Voice& v) const {
  return v.playedBeforePause + (v.paused ? 0.0 : Now() - v.runStart);
}

VoiceId NullAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  // A null clip is not logged. Ids start at 1, so 0 cannot be mistaken for the first voice.
  if (!clip) return 0;
  // Forget voices that are over, so a long headless run does not grow the table.
  std::erase_if(voices_, [this](const auto& kv) { return !IsActive(kv.first); });
  VoiceId id = next_++;
  Voice v;
  v.clip = clip;
  v.volume = volume;
  v.loop = loop;
  v.runStart = Now();
  voices_.emplace(id, std::move(v));
  AudioRequest r;
  r.kind = AudioRequest::Kind::Play;
  r.voice = id;
  r.clip = clip->GetName();
  r.volume = volume;
  r.loop = loop;
  requests_.push_back(std::move(r));
  return id;
}

void NullAudioBackend::Record(AudioRequest::Kind kind, VoiceId voice, float volume) {
  AudioRequest r;
  r.kind = kind;
  r.voice = voice;
  r.volume = volume;
  auto it = voices_.find(voice);
  // A voice already swept out is logged with an empty clip name.
  if (it != voices_.end()) r.clip = it->second.clip->GetName();
  requests_.push_back(std::move(r));
}

void NullAudioBackend::Stop(VoiceId voice) {
  Record(AudioRequest::Kind::Stop, voice);
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.stopped = true;
}

void NullAudioBackend::Pause(VoiceId voice) {
  Record(AudioRequest::Kind::Pause, voice);
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.paused) return;
  // Must run before paused is set, because Played() leaves out the current run of a paused voice.
  it->second.playedBeforePause = Played(it->second);
  it->second.paused = true;
}

void NullAudioBackend::Resume(VoiceId voice) {
  Record(AudioRequest::Kind::Resume, voice);
  auto it = voices_.find(voice);
  if (it == voices_.end() || !it->second.paused) return;
  it->second.paused = false;
  it->second.runStart = Now();
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
  Record(AudioRequest::Kind::SetVolume, voice, volume);
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.volume = volume;
}

bool NullAudioBackend::IsActive(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  const Voice& v = it->second;
  if (v.stopped) return false;
  // A paused one-shot stays active, since its played time stands still.
  return v.loop || Played(v) < v.clip->length();
}

std::vector<AudioRequest> NullAudioBackend::Requests(AudioRequest::Kind kind) const {
  std::vector<AudioRequest> out;
  for (const auto& r : requests_)
    if (r.kind == kind) out.push_back(r);
  return out;
}

float NullAudioBackend::VolumeOf(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.f : it->second.volume;
}

bool NullAudioBackend::IsPaused(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && it->second.paused;
}

std::size_t NullAudioBackend::ActiveVoiceCount() const {
  std::size_t n = 0;
  for (const auto& kv : voices_)
    if (IsActive(kv.first)) ++n;
  return n;
}

}  // namespace engine
