/*
 * Keeps its counters in the animator's own floats, where tests can read them without reaching the
 * driver, and registers the kind during static initialisation.
 */
#include "tests/engine/animation/probe_pose_driver.hpp"

#include <memory>

#include "engine/animation/animator.hpp"
#include "engine/animation/pose_driver_registry.hpp"

namespace engine::testing {

void ProbePoseDriver::Apply(Animator& animator, RigBones& bones, float) {
  animator.SetFloat("Passes", animator.GetFloat("Passes") + 1.f);
  if (animator.ConsumeTrigger("Poke")) animator.SetFloat("Pokes", animator.GetFloat("Pokes") + 1.f);
  // Sets the angle without adding up: three passes at 45 leave 45.
  bones.Turn(HumanBone::RightUpperArm, {-animator.GetFloat("Raise"), 0.f, 0.f}, 1.f);
}

namespace {
const bool kRegistered = [] {
  PoseDriverRegistry::Register(ProbePoseDriver::kKind, [] { return std::make_unique<ProbePoseDriver>(); });
  return true;
}();
}  // namespace

}  // namespace engine::testing
