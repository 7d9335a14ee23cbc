#pragma once
// A scene component that plays sound through the installed audio backend (see Audio).
//
// It holds one clip that Play() starts (looping when `loop` is set: music) and any number of
// overlapping one-shots (PlayOneShot: effects). Every voice sounds at its own scale times the source's
// volume, or silently while muted: muting never stops anything, it keeps running and is heard again
// where it stands when unmuted. Pause/Resume hold and continue every voice of the source.
// Disabling or destroying the source stops its voices.

#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/behaviour.hpp"

namespace engine {

class AudioSource : public Behaviour {
  ENGINE_OBJECT(AudioSource, Behaviour)

 public:
  const AssetRef<AudioClip>& clip() const { return clip_; }
  // A different clip stops the one playing; the new one starts at the next Play().
  void SetClip(AssetRef<AudioClip> clip);
  float volume() const { return volume_; }
  // Clamped to 0..1; applies at once to every voice of the source.
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  // Takes effect at the next Play().
  void SetLoop(bool loop) { loop_ = loop; }
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  bool playOnEnable() const { return playOnEnable_; }
  void SetPlayOnEnable(bool play) { playOnEnable_ = play; }

  // Starts the clip from the beginning (restarting it if it plays). Nothing without a clip.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays `clip` once at volumeScale (0..1) times the source's volume, over whatever plays already.
  void PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1.f);
  void Pause();
  void Resume();

  // Some voice of the source sounds (muted counts; paused does not).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Voice {
    VoiceId id = 0;
    float scale = 1.f;
  };
  float Effective(float scale) const { return mute_ ? 0.f : scale * volume_; }
  void ApplyVolume();
  void Prune();

  AssetRef<AudioClip> clip_;
  float volume_ = 1.f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnEnable_ = false;

  bool paused_ = false;
  Voice main_;
  std::vector<Voice> oneShots_;
};

}  // namespace engine
