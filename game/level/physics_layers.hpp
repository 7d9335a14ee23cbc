#pragma once
// The game's physics layers: the hero's body, the enemies, and the perches the rope may hook. Content
// names them ("layer": "Enemy"); the game names the engine's user layers at start-up, before any content
// loads.

namespace game::layers {

inline constexpr int kPlayer = 8;
inline constexpr int kEnemy = 9;
inline constexpr int kPlacement = 10;

}  // namespace game::layers
