#pragma once
// The animation pass of the current engine: in FrameStage::Animation, every enabled animator poses its rig
// and runs its IK pass (in the order they were enabled), then every enabled aim constraint applies.

#include <vector>

namespace engine {

class Engine;
class Animator;
class AimConstraint;

class AnimationWorld {
 public:
  explicit AnimationWorld(Engine& engine);
  AnimationWorld(const AnimationWorld&) = delete;
  AnimationWorld& operator=(const AnimationWorld&) = delete;

  static AnimationWorld& Get();
  static AnimationWorld* TryGet();

  void Add(Animator& a);
  void Remove(Animator& a);
  void Add(AimConstraint& c);
  void Remove(AimConstraint& c);
  void Run(float dt);

 private:
  // Enabled components, removed by their OnDisable; null entries are holes left during a run.
  std::vector<Animator*> animators_;
  std::vector<AimConstraint*> constraints_;
  bool running_ = false;
};

}  // namespace engine
