/*
 * Maps layer names to indices and bit masks through one table shared by the whole process. Each
 * lookup scans that table for an exact, case-sensitive match, and SetLayerName changes what later
 * lookups see.
 */
#include "engine/core/layers.hpp"

#include <array>
#include <stdexcept>
#include <string>

namespace engine {
namespace {
using Names = std::array<std::string, layers::kCount>;

// Built on first use: the layers above name theirs from static initialisers, in any order.
Names& TheNames() {
  // The empty fourth entry keeps "Water" at 4 and "UI" at 5; slots past the list start empty too.
  static Names names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so without this an empty name would match slot 3.
  if (name.empty()) return -1;
  const Names& names = TheNames();
  for (int i = 0; i < layers::kCount; ++i)
    if (names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  return layer >= 0 && layer < layers::kCount ? std::string_view(TheNames()[static_cast<std::size_t>(layer)])
                                              : std::string_view();
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  // {"Water", "UI"} gives 1 << 4 | 1 << 5 = 0x30.
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= Bit(l);
  return mask;
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
  if (layer < layers::kFirstUser || layer >= layers::kCount)
    throw std::invalid_argument("layer: " + std::to_string(layer) + " is not a user layer (" +
                                std::to_string(layers::kFirstUser) + ".." + std::to_string(layers::kCount - 1) + ")");
  if (name.empty()) throw std::invalid_argument("name: a layer's name is not empty");
  // Keeps names unique, so NameToLayer's first match is the only one; giving a layer its own name
  // again does nothing.
  const int holder = NameToLayer(name);
  if (holder == layer) return;
  if (holder >= 0)
    throw std::invalid_argument("name: '" + std::string(name) + "' is layer " + std::to_string(holder) + "'s");
  TheNames()[static_cast<std::size_t>(layer)] = std::string(name);
}

}  // namespace engine
