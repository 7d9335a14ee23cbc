/*
 * Maps rig kind names to the factories of their pose drivers. All calls go through one shared
 * table, whose order of registration gives the indices that Names, IndexOf and Make agree on.
 */
#include "engine/animation/pose_driver_registry.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/named_kinds.hpp"

namespace engine {
namespace {

// Built on first use: registrations come from static initialisers of other files, in any order.
NamedKinds<PoseDriverRegistry::Factory>& TheKinds() {
  static NamedKinds<PoseDriverRegistry::Factory> kinds = [] {
    NamedKinds<PoseDriverRegistry::Factory> k("rig kind");
    // Added directly, since Register refuses an empty factory. Being first gives "None" index 0.
    k.Add(PoseDriverRegistry::kNone, nullptr);
    return k;
  }();
  return kinds;
}

}  // namespace

void PoseDriverRegistry::Register(std::string_view name, Factory factory) {
  if (!factory) throw std::invalid_argument("factory: the rig kind '" + std::string(name) + "' needs one");
  TheKinds().Add(name, std::move(factory));
}

std::span<const std::string_view> PoseDriverRegistry::Names() { return TheKinds().Names(); }

int PoseDriverRegistry::IndexOf(std::string_view name) { return TheKinds().IndexOf(name); }

std::unique_ptr<PoseDriver> PoseDriverRegistry::Make(int index) {
  const Factory& make = TheKinds().At(index);
  // The empty factory of "None" yields null, which callers must expect.
  return make ? make() : nullptr;
}

}  // namespace engine
