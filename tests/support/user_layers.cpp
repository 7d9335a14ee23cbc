/*
 * Names the three user layers during static initialisation, as a side effect of initialising one
 * constant.
 */
#include "tests/support/user_layers.hpp"

namespace engine::testing::layers {
namespace {

const bool kNamed = [] {
  LayerMask::SetLayerName(kPlayer, "Player");
  LayerMask::SetLayerName(kEnemy, "Enemy");
  LayerMask::SetLayerName(kPlacement, "Placement");
  return true;
}();

}  // namespace
}  // namespace engine::testing::layers
