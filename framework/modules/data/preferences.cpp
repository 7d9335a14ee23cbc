#include "framework/modules/data/preferences.hpp"

#include <cstdint>

#include "framework/utilities/engine_session.hpp"

namespace corvane {

namespace {

struct State {
  std::unique_ptr<engine::PreferenceStore> store;
  bool installed = false;
  std::uint64_t session = 0;
};

State& Slot() {
  static State state;
  return state;
}

}  // namespace

engine::PreferenceStore& Preferences::Store() {
  State& s = Slot();
  if (!s.installed) {
    const std::uint64_t session = CurrentEngineSession();
    if (!s.store || s.session != session) {
      s.store = std::make_unique<engine::PreferenceStore>();
      s.session = session;
    }
  }
  return *s.store;
}

std::unique_ptr<engine::PreferenceStore> Preferences::Install(std::unique_ptr<engine::PreferenceStore> store) {
  State& s = Slot();
  std::unique_ptr<engine::PreferenceStore> previous = std::move(s.store);
  s.installed = store != nullptr;
  s.store = std::move(store);
  s.session = CurrentEngineSession();
  return previous;
}

}  // namespace corvane
