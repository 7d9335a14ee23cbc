/*
 * Keeps the lists of enabled animators and constraints and runs them from an engine hook once per
 * frame. Components add and remove themselves, even in the middle of a run, so `running_` decides
 * whether a removal erases the entry or only blanks it.
 */
#include "engine/animation/animation_world.hpp"

#include <algorithm>

#include "engine/animation/aim_constraint.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/engine_service.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
template <class T>
void Erase(std::vector<T*>& list, T* item, bool running) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  // Erasing during the run would shift later entries down, and the loop would skip one.
  if (running)
    *it = nullptr;  // compacted after the run
  else
    list.erase(it);
}
}  // namespace

AnimationWorld::AnimationWorld(Engine& engine) {
  engine.AddHook(FrameStage::Animation, hook_order::kAnimation, [this] { Run(Time::deltaTime()); });
}

AnimationWorld& AnimationWorld::Get() { return EngineService<AnimationWorld>::Get(); }
AnimationWorld* AnimationWorld::TryGet() { return EngineService<AnimationWorld>::TryGet(); }

void AnimationWorld::Add(Animator& a) {
  // Adding twice has no effect, so a component can't run twice in a pass.
  if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}
void AnimationWorld::Remove(Animator& a) { Erase(animators_, &a, running_); }
void AnimationWorld::Add(AimConstraint& c) {
  if (std::find(constraints_.begin(), constraints_.end(), &c) == constraints_.end()) constraints_.push_back(&c);
}
void AnimationWorld::Remove(AimConstraint& c) { Erase(constraints_, &c, running_); }

void AnimationWorld::Run(float dt) {
  running_ = true;
  // By index: an IK handler may enable or disable animators; new ones run from the next frame.
  std::size_t count = animators_.size();
  for (std::size_t i = 0; i < count && i < animators_.size(); ++i)
    if (Animator* a = animators_[i]) a->Evaluate(dt);
  // Counted only now, so a constraint enabled by an IK handler still applies in this pass, unlike
  // a new animator.
  count = constraints_.size();
  for (std::size_t i = 0; i < count && i < constraints_.size(); ++i)
    if (AimConstraint* c = constraints_[i]) c->Apply();
  running_ = false;
  // Drops the holes. An animator disabled and enabled again during the run left a hole and was
  // appended at the end, so its order changes.
  animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
  constraints_.erase(std::remove(constraints_.begin(), constraints_.end(), nullptr), constraints_.end());
}

}  // namespace engine
