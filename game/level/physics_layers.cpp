#include "game/level/physics_layers.hpp"

#include "engine/core/layers.hpp"

namespace game::layers {
namespace {

// From a static initialiser, as the game's types register: every program that links the game (the
// executable, its tools and tests) reads content with these names.
const bool kNamed = [] {
  engine::LayerMask::SetLayerName(kPlayer, "Player");
  engine::LayerMask::SetLayerName(kEnemy, "Enemy");
  engine::LayerMask::SetLayerName(kPlacement, "Placement");
  return true;
}();

}  // namespace
}  // namespace game::layers
