#pragma once
// A procedural pose for one kind of rig, driven by the animator's parameters. No clips: each driver
// turns the rig's bones from their rest pose by formulas of time and parameters, once per frame.

#include "engine/core/enum_traits.hpp"

namespace engine {

class Animator;
class RigBones;

// None: the animator keeps parameters and runs the IK pass but poses nothing.
ENGINE_ENUM(RigKind, None, Hero, Enemy)

class PoseDriver {
 public:
  virtual ~PoseDriver() = default;
  // Poses `bones` for this frame; may consume the animator's triggers that start its motions.
  virtual void Apply(Animator& animator, RigBones& bones, float dt) = 0;
};

}  // namespace engine
