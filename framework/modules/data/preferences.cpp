#include "framework/modules/data/preferences.hpp"

#include "engine/platform/service_slot.hpp"

namespace corvane {

namespace {
using PreferencesSlot = engine::ServiceSlot<engine::PreferenceStore, engine::PreferenceStore>;
}

engine::PreferenceStore& Preferences::Store() { return PreferencesSlot::Get(); }

std::unique_ptr<engine::PreferenceStore> Preferences::Install(std::unique_ptr<engine::PreferenceStore> store) {
  return PreferencesSlot::Set(std::move(store));
}

}  // namespace corvane
