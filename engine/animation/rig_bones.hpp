#pragma once
// The bones of one rig, found by name below a root, with their rest pose. Pose drivers start every frame
// from the rest pose and turn bones by offsets in their parent's space.

#include <array>

#include "engine/animation/humanoid_bones.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class SceneObject;

class RigBones {
 public:
  // Finds the bones below root and records their current local placement as the rest pose.
  void Bind(SceneObject& root);
  bool bound() const { return bound_; }
  Transform* Get(HumanBone b) const { return bones_[Index(b)].transform.Get(); }
  // Back to the rest pose (bones that still exist).
  void RestoreRest();
  // Turns a bone from its rest rotation by Euler degrees, applied in the bone's rest frame; weighted.
  void Turn(HumanBone b, const Vec3& eulerDegrees, float weight = 1.f);
  // Moves a bone from its rest position by a local offset.
  void Offset(HumanBone b, const Vec3& localOffset);
  // The world direction the bone faced along the root's forward in the rest pose, at its current rotation.
  Vec3 FacingOf(HumanBone b) const;

 private:
  struct Bone {
    Ref<Transform> transform;
    Vec3 restPosition{0.f};
    Quat restRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 restFacing{0.f, 0.f, 1.f};  // the root's forward in the bone's rest local frame
  };
  static std::size_t Index(HumanBone b) { return static_cast<std::size_t>(b); }
  std::array<Bone, kHumanBoneCount> bones_{};
  bool bound_ = false;
};

}  // namespace engine
