#pragma once
// A procedural pose for one kind of rig, driven by the animator's parameters. No clips: each driver
// turns the rig's bones from their rest pose by formulas of time and parameters, once per frame. The
// engine poses no rig of its own: the layers above implement drivers and register them by name
// (PoseDriverRegistry), and an animator's "rig" names one.

namespace engine {

class Animator;
class RigBones;

class PoseDriver {
 public:
  virtual ~PoseDriver() = default;
  // Poses `bones` for this frame; may consume the animator's triggers that start its motions.
  virtual void Apply(Animator& animator, RigBones& bones, float dt) = 0;
};

}  // namespace engine
