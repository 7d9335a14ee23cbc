/*
 * Keeps the options in the current engine's session rather than in a global, so a second
 * installation replaces the first.
 */
#include "game/audio/clip_synthesis.hpp"

#include <memory>
#include <stdexcept>

#include "engine/core/engine.hpp"

namespace game {

void ClipSynthesis::Install(ClipSynthesisOptions options) {
  engine::Engine* current = engine::Engine::TryCurrent();
  if (!current) throw std::logic_error("ClipSynthesis::Install: no Engine: construct one first");
  current->session().Replace(std::make_unique<ClipSynthesisOptions>(std::move(options)));
}

// The session owns the object: ask again rather than keep the pointer across another Install.
const ClipSynthesisOptions* ClipSynthesis::Current() {
  engine::Engine* current = engine::Engine::TryCurrent();
  return current ? current->session().Find<ClipSynthesisOptions>() : nullptr;
}

}  // namespace game
