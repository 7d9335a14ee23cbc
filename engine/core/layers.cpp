#include "engine/core/layers.hpp"

#include <array>

namespace engine {
namespace {
constexpr std::array<std::string_view, 32> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Player", "Enemy", "Placement"};
}

int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (kNames[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  return layer >= 0 && layer < 32 ? kNames[static_cast<std::size_t>(layer)] : std::string_view();
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= Bit(l);
  return mask;
}

}  // namespace engine
