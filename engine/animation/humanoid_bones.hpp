#pragma once
// The bones of a humanoid rig, by the names the rig's scene objects carry. Rigs are hierarchies of bone
// objects (each may carry primitive parts, a collider, a body and a joint); the animator finds its bones
// by these exact names anywhere below its own object, depth-first, and a rig may leave any of them out.
//
// The "mixamorig:" prefix matters beyond animation: the character ragdoll recognises bone bodies by the
// substring "mixamo" and the head by "Head".
//
// Rest pose: the placement the bones have when the animator first runs. The pose drivers' angles assume a
// character standing upright and facing +Z, arms hanging down beside the body and legs straight, with
// each bone's axes aligned with the character's (identity rest rotations): pitch (x) swings a limb forward
// or back, roll (z) moves it out to the side. The look-at takes "forward" through the rest pose, so it works
// with any bone axes.

#include <array>
#include <string_view>

#include "engine/core/enum_traits.hpp"

namespace engine {

ENGINE_ENUM(HumanBone, Hips, Spine, Chest, UpperChest, Neck, Head, LeftShoulder, LeftUpperArm, LeftLowerArm,
            LeftHand, RightShoulder, RightUpperArm, RightLowerArm, RightHand, LeftUpperLeg, LeftLowerLeg, LeftFoot,
            RightUpperLeg, RightLowerLeg, RightFoot)

inline constexpr int kHumanBoneCount = 20;

// Scene-object names of the bones, in HumanBone order.
inline constexpr std::array<std::string_view, kHumanBoneCount> kHumanBoneNames = {
    "mixamorig:Hips",         "mixamorig:Spine",        "mixamorig:Spine1",      "mixamorig:Spine2",
    "mixamorig:Neck",         "mixamorig:Head",         "mixamorig:LeftShoulder", "mixamorig:LeftArm",
    "mixamorig:LeftForeArm",  "mixamorig:LeftHand",     "mixamorig:RightShoulder", "mixamorig:RightArm",
    "mixamorig:RightForeArm", "mixamorig:RightHand",    "mixamorig:LeftUpLeg",   "mixamorig:LeftLeg",
    "mixamorig:LeftFoot",     "mixamorig:RightUpLeg",   "mixamorig:RightLeg",    "mixamorig:RightFoot",
};

inline constexpr std::string_view HumanBoneName(HumanBone b) { return kHumanBoneNames[static_cast<std::size_t>(b)]; }

}  // namespace engine
