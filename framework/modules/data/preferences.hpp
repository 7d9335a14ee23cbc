#pragma once
// The application's preference store, installed once at start-up (the app: the SQLite-backed store in
// its data directory; tests: their own file). Until something is installed a memory-only store serves,
// fresh for each engine session, so nothing reaches the disk by accident and one test's keys never
// show up in the next one's.

#include <memory>

#include "engine/platform/preference_store.hpp"

namespace corvane {

class Preferences {
 public:
  static engine::PreferenceStore& Store();
  // Installs `store` for the rest of the process (null: back to the memory-only default) and returns
  // the previous one.
  static std::unique_ptr<engine::PreferenceStore> Install(std::unique_ptr<engine::PreferenceStore> store);
};

}  // namespace corvane
