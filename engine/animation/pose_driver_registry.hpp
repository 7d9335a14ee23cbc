#pragma once
// The kinds of rig an animator can drive, by name, each with the factory of its pose driver. The first
// kind is "None": an animator that keeps parameters and runs the IK pass but poses nothing. The layers
// above register theirs from static initialisers (before any content names them), like their types.

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/animation/pose_driver.hpp"

namespace engine {

class PoseDriverRegistry {
 public:
  using Factory = std::function<std::unique_ptr<PoseDriver>()>;

  static constexpr std::string_view kNone = "None";

  // Throws std::invalid_argument for an empty name or one registered already ("None" included), or an
  // empty factory.
  static void Register(std::string_view name, Factory factory);
  // Every kind in the order registered, "None" first: the values an animator's "rig" takes. The span
  // lasts until the next Register.
  static std::span<const std::string_view> Names();
  // -1 for a kind nobody registered.
  static int IndexOf(std::string_view name);
  // A new driver for Names()[index]; null for "None". Throws std::out_of_range for an index outside Names().
  static std::unique_ptr<PoseDriver> Make(int index);
};

}  // namespace engine
