#include "framework/modules/data/preferences.hpp"

#include <cstdint>

#include "engine/core/engine.hpp"

namespace corvane {

namespace {

// The installed store outlives engines on purpose (installed before the app's engine, saved after it);
// the memory-only default does not: it is a registration with the engine's session.
std::unique_ptr<engine::PreferenceStore>& Installed() {
  static std::unique_ptr<engine::PreferenceStore> store;
  return store;
}

struct MemoryOnly {
  std::unique_ptr<engine::PreferenceStore> store = std::make_unique<engine::PreferenceStore>();
};

}  // namespace

engine::PreferenceStore& Preferences::Store() {
  if (auto& installed = Installed()) return *installed;
  if (engine::Engine* engine = engine::Engine::TryCurrent()) return *engine->session().Get<MemoryOnly>().store;
  // No engine and nothing installed (between runs): memory only, and nothing a run could have written.
  static engine::PreferenceStore between;
  return between;
}

std::unique_ptr<engine::PreferenceStore> Preferences::Install(std::unique_ptr<engine::PreferenceStore> store) {
  std::unique_ptr<engine::PreferenceStore> previous = std::move(Installed());
  Installed() = std::move(store);
  if (!previous) {
    // What the memory-only default held goes back as "the previous store", as it always did.
    if (engine::Engine* engine = engine::Engine::TryCurrent())
      if (auto memory = engine->session().Replace<MemoryOnly>(nullptr)) previous = std::move(memory->store);
  }
  return previous;
}

}  // namespace corvane
