#pragma once
// A character for animation tests, facing +Z: hips, a spine chain and a head, two legs and two arms, all
// at identity rotation, with an animator of the given rig kind on the root.

#include <string>
#include <string_view>

#include "engine/animation/animator.hpp"
#include "engine/animation/humanoid_bones.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::testing {

inline SceneObject& MakeRig(Engine& e, std::string_view kind) {
  SceneObject& root = e.CreateObject("Character");
  auto bone = [](SceneObject& parent, HumanBone b, const Vec3& local) -> SceneObject& {
    SceneObject& o = parent.CreateChild(std::string(HumanBoneName(b)));
    o.transform().SetLocalPosition(local);
    return o;
  };
  SceneObject& hips = bone(root, HumanBone::Hips, {0, 1, 0});
  SceneObject& spine = bone(hips, HumanBone::Spine, {0, 0.2f, 0});
  SceneObject& chest = bone(spine, HumanBone::Chest, {0, 0.2f, 0});
  SceneObject& neck = bone(chest, HumanBone::Neck, {0, 0.3f, 0});
  bone(neck, HumanBone::Head, {0, 0.1f, 0});
  SceneObject& lArm = bone(chest, HumanBone::LeftUpperArm, {-0.2f, 0.25f, 0});
  bone(lArm, HumanBone::LeftLowerArm, {0, -0.3f, 0});
  SceneObject& rArm = bone(chest, HumanBone::RightUpperArm, {0.2f, 0.25f, 0});
  bone(rArm, HumanBone::RightLowerArm, {0, -0.3f, 0});
  SceneObject& lLeg = bone(hips, HumanBone::LeftUpperLeg, {-0.1f, 0, 0});
  bone(lLeg, HumanBone::LeftLowerLeg, {0, -0.45f, 0});
  SceneObject& rLeg = bone(hips, HumanBone::RightUpperLeg, {0.1f, 0, 0});
  bone(rLeg, HumanBone::RightLowerLeg, {0, -0.45f, 0});
  root.AddComponent<Animator>().SetRig(kind);
  return root;
}

inline Transform& Bone(SceneObject& root, HumanBone b) { return *root.GetComponent<Animator>()->bones().Get(b); }

inline float AngleFromRest(SceneObject& root, HumanBone b) {
  return math::Angle(Bone(root, b).localRotation(), math::Identity());
}

}  // namespace engine::testing
