#include "engine/audio/audio.hpp"

#include "engine/audio/null_audio_backend.hpp"

namespace engine {

std::unique_ptr<AudioBackend>& Audio::Slot() {
  static std::unique_ptr<AudioBackend> slot;
  return slot;
}

AudioBackend& Audio::backend() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<NullAudioBackend>();
  return *slot;
}

std::unique_ptr<AudioBackend> Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  auto previous = std::move(Slot());
  Slot() = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  return previous;
}

}  // namespace engine
