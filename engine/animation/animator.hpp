#pragma once
// Drives a rig: named parameters (floats, bools, triggers), layer weights, a procedural pose driver chosen
// by `rig` (a kind of PoseDriverRegistry), and an inverse-kinematics pass with a head look-at. Each frame
// in FrameStage::Animation, while enabled on an active object: the driver poses the bones; then, for each
// layer of `ikLayers`, the object's behaviours get OnAnimatorIK(layer) and may set the look-at weights and
// position, which are then applied to the chest and head. Look-at settings last one pass: set them in
// OnAnimatorIK every frame.
//
// Parameters are made on first use; a driver ignores those it does not know. A trigger stays set until a
// driver consumes it (or ResetTrigger).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/pose_driver.hpp"
#include "engine/animation/pose_driver_registry.hpp"
#include "engine/animation/rig_bones.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Animator final : public Behaviour {
  ENGINE_OBJECT(Animator, Behaviour)

 public:
  static constexpr int kLayerCount = 4;

  Animator();
  ~Animator() override;

  void SetFloat(const std::string& name, float value);
  // Eases toward value with the engine's damping (math::SmoothDamp) over dampTime, one step of deltaTime.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  // True (and cleared) if the trigger was set: for pose drivers.
  bool ConsumeTrigger(const std::string& name);
  bool HasParameter(const std::string& name) const { return params_.count(name) != 0; }

  // Layer 0 always weighs 1; others start at 0. Throws std::out_of_range for a layer outside 0..3.
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // Look-at for this IK pass: overall weight, then the shares of body (chest), head and eyes, and how far
  // the turn may go (0: no limit, 1: none at all; 0.5 allows 90 degrees).
  void SetLookAtWeight(float weight, float bodyWeight = 0.f, float headWeight = 1.f, float eyesWeight = 0.f,
                       float clampWeight = 0.5f);
  void SetLookAtPosition(const Vec3& position) { lookAtPosition_ = position; }
  float lookAtWeight() const { return lookAt_.weight; }

  const std::string& rig() const { return rig_; }
  // Throws std::invalid_argument for a kind nobody registered (the rig stays as it was).
  void SetRig(std::string_view kind);
  const std::vector<int>& ikLayers() const { return ikLayers_; }
  void SetIkLayers(std::vector<int> layers) { ikLayers_ = std::move(layers); }
  RigBones& bones() { return bones_; }

  // One frame of pose and IK (the animation pass calls it).
  void Evaluate(float dt);

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Param {
    float value = 0.f;
    float velocity = 0.f;  // damping state
    bool flag = false;
  };
  struct LookAt {
    float weight = 0.f, body = 0.f, head = 1.f, eyes = 0.f, clamp = 0.5f;
  };
  void ApplyLookAt();

  std::unordered_map<std::string, Param> params_;
  std::vector<Ref<Behaviour>> ikTargets_;  // per-pass buffer
  float layerWeights_[kLayerCount] = {1.f, 0.f, 0.f, 0.f};
  std::string rig_{PoseDriverRegistry::kNone};
  std::vector<int> ikLayers_{0};
  std::unique_ptr<PoseDriver> driver_;
  RigBones bones_;
  LookAt lookAt_;
  Vec3 lookAtPosition_{0.f};
};

}  // namespace engine
