#pragma once
// Plays nothing and records every request, for headless runs and tests. Voices keep time on the
// engine's real-time clock (simulated in tests): a one-shot ends when its clip's length has passed
// outside pauses; a loop runs until stopped.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

struct AudioRequest {
  enum class Kind { Play, Stop, Pause, Resume, SetVolume };
  Kind kind = Kind::Play;
  VoiceId voice = 0;
  // Play: the clip's name, its loop flag; Play and SetVolume: the volume.
  std::string clip;
  float volume = 0.f;
  bool loop = false;
};

class NullAudioBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "null"; }
  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsActive(VoiceId voice) const override;

  const std::vector<AudioRequest>& requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  // Requests of one kind, in order.
  std::vector<AudioRequest> Requests(AudioRequest::Kind kind) const;
  // The voice's current volume and pause state; a default when the voice is unknown.
  float VolumeOf(VoiceId voice) const;
  bool IsPaused(VoiceId voice) const;
  std::size_t ActiveVoiceCount() const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float volume = 0.f;
    bool loop = false;
    bool stopped = false;
    bool paused = false;
    double playedBeforePause = 0.0;  // seconds of playback before the current run
    double runStart = 0.0;           // clock time when the current run began
  };
  static double Now();
  double Played(const Voice& v) const;
  void Record(AudioRequest::Kind kind, VoiceId voice, float volume = 0.f);

  VoiceId next_ = 1;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<AudioRequest> requests_;
};

}  // namespace engine
