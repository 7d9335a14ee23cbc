/*
 * Turns a source's play, pause, mute and volume requests into calls on backend voices. The source
 * keeps the ids of one main voice and a list of one-shots, and sends each call to the voices it
 * concerns. Voices end without telling the source, so Prune asks the backend which ids are still
 * active before volume changes, pauses and new one-shots.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>

#include "engine/audio/audio.hpp"
#include "engine/core/fields.hpp"

namespace engine {

void AudioSource::SetClip(AssetRef<AudioClip> clip) {
  if (clip == clip_) return;
  if (main_.id) Audio::backend().Stop(main_.id);
  // Forgets the old voice so that later calls no longer reach it; one-shots play on.
  main_ = {};
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.f, 1.f);
  ApplyVolume();
}

void AudioSource::SetMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  ApplyVolume();
}

void AudioSource::ApplyVolume() {
  Prune();
  AudioBackend& b = Audio::backend();
  if (main_.id) b.SetVolume(main_.id, Effective(main_.scale));
  for (const Voice& v : oneShots_) b.SetVolume(v.id, Effective(v.scale));
}

void AudioSource::Prune() {
  AudioBackend& b = Audio::backend();
  if (main_.id && !b.IsActive(main_.id)) main_ = {};
  std::erase_if(oneShots_, [&](const Voice& v) { return !b.IsActive(v.id); });
  // With no voice left there is nothing to hold, and a stale flag would make the next one-shot
  // start paused. Paused voices count as active, so they are not dropped here.
  if (!main_.id && oneShots_.empty()) paused_ = false;
}

void AudioSource::Play() {
  AudioBackend& b = Audio::backend();
  if (main_.id) b.Stop(main_.id);
  main_ = {};
  if (!clip_) return;
  main_.id = b.Play(clip_, Effective(1.f), loop_);
  // A paused source plays again: its other voices continue too.
  if (paused_) Resume();
}

void AudioSource::Stop() {
  AudioBackend& b = Audio::backend();
  if (main_.id) b.Stop(main_.id);
  for (const Voice& v : oneShots_) b.Stop(v.id);
  main_ = {};
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale) {
  if (!clip) return;
  Prune();
  float scale = std::clamp(volumeScale, 0.f, 1.f);
  VoiceId id = Audio::backend().Play(clip, Effective(scale), false);
  if (!id) return;
  // Without this, a one-shot started on a paused source would sound at once; it waits for Resume
  // instead.
  if (paused_) Audio::backend().Pause(id);
  // The scale is kept without the source's volume so that ApplyVolume can recompute the product:
  // scale 0.5 at volume 0.8 gives 0.4, and 0 while muted.
  oneShots_.push_back({id, scale});
}

void AudioSource::Pause() {
  Prune();
  if (paused_) return;
  AudioBackend& b = Audio::backend();
  if (main_.id) b.Pause(main_.id);
  for (const Voice& v : oneShots_) b.Pause(v.id);
  // A source with no live voice does not become paused.
  paused_ = main_.id || !oneShots_.empty();
}

void AudioSource::Resume() {
  if (!paused_) return;
  paused_ = false;
  AudioBackend& b = Audio::backend();
  if (main_.id) b.Resume(main_.id);
  for (const Voice& v : oneShots_) b.Resume(v.id);
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  const AudioBackend& b = Audio::backend();
  if (main_.id && b.IsActive(main_.id)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const Voice& v) { return b.IsActive(v.id); });
}

void AudioSource::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("clip", clip_);
  v.Field("volume", volume_);
  v.Field("loop", loop_);
  v.Field("mute", mute_);
  v.Field("playOnEnable", playOnEnable_);
  // Loading writes volume_ directly, past the clamp in SetVolume.
  if (v.IsLoading()) volume_ = std::clamp(volume_, 0.f, 1.f);
}

void AudioSource::OnEnable() {
  if (playOnEnable_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
