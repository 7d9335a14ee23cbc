// The game's kinds of rig, by the names its templates give an animator's "rig".
#include <memory>

#include "engine/animation/pose_driver_registry.hpp"
#include "game/animation/enemy_pose_driver.hpp"
#include "game/animation/hero_pose_driver.hpp"

namespace game {
namespace {

// From a static initialiser, as the game's types register, so every program that links the game reads
// its templates with these kinds. Hero first: the order is the one content errors list them in.
const bool kRegistered = [] {
  engine::PoseDriverRegistry::Register("Hero", [] { return std::make_unique<HeroPoseDriver>(); });
  engine::PoseDriverRegistry::Register("Enemy", [] { return std::make_unique<EnemyPoseDriver>(); });
  return true;
}();

}  // namespace
}  // namespace game
