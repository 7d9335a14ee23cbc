#pragma once
// What plays sound: voices started from clips, each with its own volume, pause and stop. Sources
// (AudioSource) build one-shots, loops, pause and mute on top. Two implementations: SDL_mixer on an
// audio device, and a null backend that only records the requests (headless runs, tests).

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class AudioClip;

// A started voice; 0 is none. A voice id stays unique for the backend's life, so a stale id (its voice
// ended, its channel reused) is simply inactive.
using VoiceId = std::uint64_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;

  // Starts `clip` from its beginning at `volume` (0..1), repeating without a gap until stopped when
  // `loop`. 0 when nothing can play (no free voice: a warning is logged).
  virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  // Started and neither finished nor stopped; a paused voice is active.
  virtual bool IsActive(VoiceId voice) const = 0;
};

}  // namespace engine
