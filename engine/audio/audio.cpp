/*
 * Looks up the audio backend registered with the current engine's session, and registers a null
 * backend when none is found or a null pointer is passed in.
 */
#include "engine/audio/audio.hpp"

#include "engine/audio/null_audio_backend.hpp"
#include "engine/core/engine.hpp"

namespace engine {

AudioBackend& Audio::backend() {
  Session& session = Engine::Current().session();
  if (AudioBackend* installed = session.Find<AudioBackend>()) return *installed;
  auto fresh = std::make_unique<NullAudioBackend>();
  // Bound before the move empties fresh; the backend itself stays at the same address.
  AudioBackend& made = *fresh;
  session.Replace<AudioBackend>(std::move(fresh));
  return made;
}

std::unique_ptr<AudioBackend> Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  return Engine::Current().session().Replace<AudioBackend>(std::move(backend));
}

}  // namespace engine
