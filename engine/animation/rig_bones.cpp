/*
 * Finds a rig's bones by name, remembers their rest placement and moves them relative to it. Bind
 * comes first; each frame then starts with RestoreRest, after which Turn and Offset add to
 * whatever is already there.
 */
#include "engine/animation/rig_bones.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"

namespace engine {

void RigBones::Bind(SceneObject& root) {
  bones_ = {};
  Vec3 rootForward = root.transform().forward();
  root.ForEachInHierarchy([&](SceneObject& o) {
    for (int i = 0; i < kHumanBoneCount; ++i) {
      Bone& b = bones_[static_cast<std::size_t>(i)];
      // The first object with a bone's name wins; later duplicates are ignored.
      if (b.transform || o.GetName() != kHumanBoneNames[static_cast<std::size_t>(i)]) continue;
      Transform& t = o.transform();
      b.transform = Ref<Transform>(t);
      b.restPosition = t.localPosition();
      b.restRotation = t.localRotation();
      // The root's forward seen from the bone: if the bone's +Z points along world +X and the root
      // faces +Z, this is (-1, 0, 0).
      b.restFacing = glm::inverse(t.rotation()) * rootForward;
    }
  });
  // Set even when no bone was found, so the search isn't repeated every frame.
  bound_ = true;
}

void RigBones::RestoreRest() {
  for (Bone& b : bones_) {
    if (Transform* t = b.transform.Get()) {
      t->SetLocalPosition(b.restPosition);
      t->SetLocalRotation(b.restRotation);
    }
  }
}

void RigBones::Turn(HumanBone bone, const Vec3& euler, float weight) {
  Bone& b = bones_[Index(bone)];
  Transform* t = b.transform.Get();
  if (!t || weight <= 0.f) return;
  Quat offset = math::Slerp(math::Identity(), math::Euler(euler), std::min(weight, 1.f));
  // Multiplied on the right, so the angles are about the bone's own axes, and a second Turn builds
  // on the first.
  t->SetLocalRotation(t->localRotation() * offset);
}

void RigBones::Offset(HumanBone bone, const Vec3& local) {
  Bone& b = bones_[Index(bone)];
  if (Transform* t = b.transform.Get()) t->SetLocalPosition(t->localPosition() + local);
}

Vec3 RigBones::FacingOf(HumanBone bone) const {
  const Bone& b = bones_[Index(bone)];
  Transform* t = b.transform.Get();
  return t ? t->rotation() * b.restFacing : Vec3(0.f, 0.f, 1.f);
}

}  // namespace engine
