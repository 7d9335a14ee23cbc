#pragma once
// User layers for the engine's tests, which need layers beyond the built-in ones for masks, collision
// rules and content that names a layer. Every test program has them named (user_layers.cpp), with the
// game's names, so that a program linking the game as well sees one naming.

#include "engine/core/layers.hpp"

namespace engine::testing::layers {

// The built-in layers read as before: layers::kDefault.
using namespace engine::layers;

inline constexpr int kPlayer = 8;
inline constexpr int kEnemy = 9;
inline constexpr int kPlacement = 10;

}  // namespace engine::testing::layers
