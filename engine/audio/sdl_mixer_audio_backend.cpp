#include "engine/audio/sdl_mixer_audio_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/wav_codec.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr std::string_view kTag = "[Audio]: ";

// Opens the audio subsystem and the mixer with the driver hint as it stands; false leaves both closed.
bool OpenDevice(const SdlMixerOptions& o, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(o.frequency, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

}  // namespace

void SdlMixerAudioBackend::ChunkFree::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::Open(const SdlMixerOptions& options) {
  // SDL reads the driver hint when the subsystem starts; ours is put back afterwards, so a later
  // Open() (or anything else of SDL's) sees the hint as the user or the environment set it.
  // Override priority: a plain hint loses to an SDL_AUDIODRIVER environment variable, even an empty one.
  const char* before = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  const bool hadHint = before != nullptr;
  const std::string previous = hadHint ? before : "";
  auto setHint = [](const char* driver) { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE); };
  auto restoreHint = [&] {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // back to the environment's value, if any
    const char* now = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (hadHint && (!now || previous != now)) SDL_SetHint(SDL_HINT_AUDIODRIVER, previous.c_str());
  };
  if (!options.driver.empty()) setHint(options.driver.c_str());
  std::string error;
  if (!OpenDevice(options, error)) {
    Log::Warning(std::string(kTag) + "no audio device (" + error + "); playing on the silent dummy driver");
    setHint("dummy");
    if (!OpenDevice(options, error)) {
      restoreHint();
      Log::Error(std::string(kTag) + "cannot open even the dummy audio driver: " + error);
      return nullptr;
    }
  }
  restoreHint();
  std::unique_ptr<SdlMixerAudioBackend> b(new SdlMixerAudioBackend());
  b->open_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  b->driver_ = driver ? driver : "";
  int n = Mix_AllocateChannels(std::max(1, options.voices));
  b->channels_.resize(static_cast<std::size_t>(n));
  return b;
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
  if (!open_) return;
  // Torn down after SDL_Quit (a backend left installed until exit): the device is gone already, and
  // only our buffers remain to free.
  const bool deviceAlive = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  // Channels stop before their chunks are freed; the device closes last.
  if (deviceAlive) Mix_HaltChannel(-1);
  channels_.clear();
  chunks_.clear();
  if (!deviceAlive) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = chunks_.find(clip.get());
  // An expired entry at this address belonged to a dead clip that a new one now reuses.
  if (it != chunks_.end() && it->second.clip.lock() == clip) return it->second.chunk.get();
  DropUnusedChunks();
  std::vector<std::uint8_t> wav = EncodeWav16(clip->sampleRate(), clip->channels(), clip->samples());
  // The mixer decodes and converts to the device format into a buffer of its own.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!chunk) {
    Log::Error(std::string(kTag) + "cannot load clip \"" + clip->GetName() + "\": " + Mix_GetError());
    return nullptr;
  }
  CachedChunk entry;
  entry.clip = clip;
  entry.chunk.reset(chunk);
  chunks_[clip.get()] = std::move(entry);
  return chunk;
}

void SdlMixerAudioBackend::DropUnusedChunks() {
  for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
    if (channels_[ch].clip && !Mix_Playing(static_cast<int>(ch))) channels_[ch].clip.reset();
  }
  std::erase_if(chunks_, [](const auto& kv) { return kv.second.clip.expired(); });
}

VoiceId SdlMixerAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  if (!clip || clip->frameCount() == 0) return 0;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return 0;
  // Our own pick of a free channel, so its volume is set before the first sample plays.
  int free = -1;
  for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
    if (!Mix_Playing(static_cast<int>(ch))) {
      free = static_cast<int>(ch);
      break;
    }
  }
  if (free < 0) {
    Log::Warning(std::string(kTag) + "all " + std::to_string(channels_.size()) + " voices busy; \"" +
                 clip->GetName() + "\" not played");
    return 0;
  }
  Mix_Volume(free, MixVolume(volume));
  // -1 repeats until halted (a count N would play N + 1 times).
  if (Mix_PlayChannel(free, chunk, loop ? -1 : 0) < 0) {
    Log::Error(std::string(kTag) + "cannot play \"" + clip->GetName() + "\": " + Mix_GetError());
    return 0;
  }
  Channel& c = channels_[static_cast<std::size_t>(free)];
  ++c.generation;
  c.clip = clip;
  return (static_cast<VoiceId>(c.generation) << 32) | static_cast<VoiceId>(free + 1);
}

int SdlMixerAudioBackend::ChannelOf(VoiceId voice) const {
  if (!voice) return -1;
  auto ch = static_cast<std::int64_t>(voice & 0xFFFFFFFFu) - 1;
  auto generation = static_cast<std::uint32_t>(voice >> 32);
  if (ch < 0 || ch >= static_cast<std::int64_t>(channels_.size())) return -1;
  if (channels_[static_cast<std::size_t>(ch)].generation != generation) return -1;
  return static_cast<int>(ch);
}

void SdlMixerAudioBackend::Stop(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_HaltChannel(ch);
}

void SdlMixerAudioBackend::Pause(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_Pause(ch);
}

void SdlMixerAudioBackend::Resume(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_Resume(ch);
}

void SdlMixerAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

bool SdlMixerAudioBackend::IsActive(VoiceId voice) const {
  int ch = ChannelOf(voice);
  // Paused channels count as playing for the mixer too.
  return ch >= 0 && Mix_Playing(ch) != 0;
}

}  // namespace engine
