#pragma once
// The engine's animation tests' rig kind "Probe": raises the right upper arm by the float "Raise"
// (degrees, pitched forward), and counts its passes and the "Poke" triggers it consumed in the floats
// "Passes" and "Pokes".

#include "engine/animation/pose_driver.hpp"

namespace engine::testing {

class ProbePoseDriver final : public PoseDriver {
 public:
  static constexpr const char* kKind = "Probe";

  void Apply(Animator& animator, RigBones& bones, float dt) override;
};

}  // namespace engine::testing
