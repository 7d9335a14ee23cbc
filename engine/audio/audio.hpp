#pragma once
// The audio backend that sources play through: one per engine run (a registration with its Session),
// installed at start-up by the app (SDL mixer with a window, the null backend headless) or by a test.
// Until one is installed, a null backend serves. Both calls need an engine (std::logic_error without).

#include <memory>

#include "engine/audio/audio_backend.hpp"

namespace engine {

class Audio {
 public:
  static AudioBackend& backend();
  // Installs `backend` (null: back to a fresh null backend) and returns the previous one. Voices of the
  // previous backend are not carried over: install before sources play.
  static std::unique_ptr<AudioBackend> SetBackend(std::unique_ptr<AudioBackend> backend);
};

// Installs a backend for a scope (tests) and puts the previous one back at the end.
class ScopedAudioBackend {
 public:
  explicit ScopedAudioBackend(std::unique_ptr<AudioBackend> backend)
      : current_(backend.get()), previous_(Audio::SetBackend(std::move(backend))) {}
  ~ScopedAudioBackend() { Audio::SetBackend(std::move(previous_)); }
  ScopedAudioBackend(const ScopedAudioBackend&) = delete;
  ScopedAudioBackend& operator=(const ScopedAudioBackend&) = delete;
  AudioBackend& backend() const { return *current_; }

 private:
  AudioBackend* current_;  // borrowed: owned by the engine's session while this scope lasts
  std::unique_ptr<AudioBackend> previous_;
};

}  // namespace engine
