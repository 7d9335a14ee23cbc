#pragma once
// The application's preference store, installed once at start-up (the app: the SQLite-backed store in
// its data directory; tests: their own file). Until something is installed a memory-only store serves,
// so nothing is written to disk by accident.

#include <memory>

#include "engine/platform/preference_store.hpp"

namespace corvane {

class Preferences {
 public:
  static engine::PreferenceStore& Store();
  // Installs `store` (null: a fresh memory-only one) and returns the previous one.
  static std::unique_ptr<engine::PreferenceStore> Install(std::unique_ptr<engine::PreferenceStore> store);
};

}  // namespace corvane
