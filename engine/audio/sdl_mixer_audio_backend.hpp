#pragma once
// Sound on an audio device through SDL_mixer. Every voice is a mixer channel (music included: a
// looping channel pauses, mutes and stops like any other). Clips are converted to the device format
// once, on first play, and dropped once the clip is gone.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"

struct Mix_Chunk;

namespace engine {

struct SdlMixerOptions {
  // SDL audio driver to ask for first ("alsa", "pulseaudio", "dummy"); empty: SDL's choice.
  std::string driver;
  int voices = 32;
  int frequency = 44100;
};

class SdlMixerAudioBackend final : public AudioBackend {
 public:
  // Opens the device. When it cannot (no sound card, no server), a warning is logged and SDL's "dummy"
  // driver is used instead: it mixes in real time into nothing, so timing and looping still behave.
  // Null, with an error line, only when even that fails.
  static std::unique_ptr<SdlMixerAudioBackend> Open(const SdlMixerOptions& options = {});
  ~SdlMixerAudioBackend() override;
  SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
  SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

  std::string_view name() const override { return "sdl_mixer"; }
  // The SDL audio driver in use ("alsa", "dummy", ...).
  const std::string& driver() const { return driver_; }

  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsActive(VoiceId voice) const override;
  // Device-format copies currently held.
  std::size_t CachedClipCount() const { return chunks_.size(); }

 private:
  SdlMixerAudioBackend() = default;
  struct ChunkFree {
    void operator()(Mix_Chunk* c) const;
  };
  struct CachedChunk {
    std::weak_ptr<const AudioClip> clip;
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
  };
  struct Channel {
    std::uint32_t generation = 0;
    // Keeps the clip (and so its chunk) alive while the channel may play it.
    std::shared_ptr<const AudioClip> clip;
  };
  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  void DropUnusedChunks();
  // The channel of a live voice id, or -1.
  int ChannelOf(VoiceId voice) const;

  std::string driver_;
  bool open_ = false;
  std::unordered_map<const AudioClip*, CachedChunk> chunks_;
  std::vector<Channel> channels_;
};

}  // namespace engine
