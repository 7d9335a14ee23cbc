/*
 * Hands out bits in order of first request; a type's bit is also its index in the shared list,
 * which answers the reverse lookup.
 */
#include "framework/core/ecs/component_bit.hpp"

#include <vector>

namespace corvane {
namespace {
struct ComponentBitAttribute {
  std::uint32_t bit;
};
std::vector<const engine::TypeKey*>& TypesByBit() {
  static std::vector<const engine::TypeKey*> types;
  return types;
}
}  // namespace

std::uint32_t ComponentBit(const engine::TypeKey& type) {
  if (const auto* known = type.GetAttribute<ComponentBitAttribute>()) return known->bit;
  auto& types = TypesByBit();
  // With two types already listed at 0 and 1, the next newcomer gets 2.
  const auto bit = static_cast<std::uint32_t>(types.size());
  types.push_back(&type);
  type.SetAttribute(ComponentBitAttribute{bit});
  return bit;
}

const engine::TypeKey* ComponentOfBit(std::uint32_t bit) {
  const auto& types = TypesByBit();
  return bit < types.size() ? types[bit] : nullptr;
}

}  // namespace corvane
