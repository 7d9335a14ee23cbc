#pragma once
// A small number per component type, handed out on first request and kept for the rest of the process:
// the bit of the type in TypeSet's mask.

#include <cstdint>

#include "engine/core/type_key.hpp"

namespace corvane {

std::uint32_t ComponentBit(const engine::TypeKey& type);
// The type that holds `bit`; null for a bit never handed out.
const engine::TypeKey* ComponentOfBit(std::uint32_t bit);

}  // namespace corvane
