/*
 * Holds an animator's parameters and layer weights and produces its pose once per pass. Evaluate
 * is the centre: it restores the rest pose, lets the driver turn the bones, collects look-at
 * settings from the IK handlers and finally turns chest and head. The order matters, since each
 * step works on the bones as the previous one left them. Drivers read the parameters that game
 * code sets between passes.
 */
#include "engine/animation/animator.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/animation/animation_world.hpp"
#include "engine/animation/weight.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

namespace {

// Turns `t` so that `facing` turns toward `dir` by `weight`, at most maxDegrees in all.
void TurnToward(Transform& t, const Vec3& facing, const Vec3& dir, float weight, float maxDegrees) {
  if (weight <= 0.f) return;
  float angle = math::Angle(facing, dir);
  if (angle < 1e-3f) return;
  Quat delta = math::FromToRotation(facing, dir);
  // The limit comes before the weight: for an angle of 120 and a limit of 90, delta is cut to 0.75
  // of itself, and a weight of 0.5 then turns 45 degrees.
  if (angle > maxDegrees) delta = math::Slerp(math::Identity(), delta, maxDegrees / angle);
  // Both directions are in world space, so the turn multiplies the world rotation from the left.
  t.SetRotation(glm::normalize(math::Slerp(math::Identity(), delta, std::min(weight, 1.f)) * t.rotation()));
}

}  // namespace

Animator::Animator() = default;

Animator::~Animator() {
  if (AnimationWorld* w = AnimationWorld::TryGet()) w->Remove(*this);
}

void Animator::OnEnable() { AnimationWorld::Get().Add(*this); }

void Animator::OnDisable() {
  if (AnimationWorld* w = AnimationWorld::TryGet()) w->Remove(*this);
}

void Animator::SetRig(std::string_view kind) {
  const int index = PoseDriverRegistry::IndexOf(kind);
  if (index < 0) throw std::invalid_argument("rig: no rig kind '" + std::string(kind) + "' is registered");
  // Null for "None", in which case Evaluate leaves the rest pose. The name changes only after the
  // driver is made, so the two stay in step if the factory throws.
  driver_ = PoseDriverRegistry::Make(index);
  rig_ = std::string(kind);
}

void Animator::SetFloat(const std::string& name, float value) {
  Param& p = params_[name];
  p.value = value;
  // A direct set also clears the damping speed, so a later damped call starts from rest.
  p.velocity = 0.f;
}

void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
  Param& p = params_[name];
  if (dampTime <= 0.f) {
    p.value = value;
    p.velocity = 0.f;
    return;
  }
  // SmoothDamp updates the velocity in place; it must survive between calls for the easing to stay
  // smooth.
  p.value = math::SmoothDamp(p.value, value, p.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(const std::string& name) const {
  auto it = params_.find(name);
  return it == params_.end() ? 0.f : it->second.value;
}

// Bools and triggers share one flag per name, so setting a bool also arms a trigger of that name.
// The float under the same name is separate.
void Animator::SetBool(const std::string& name, bool value) { params_[name].flag = value; }

bool Animator::GetBool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.flag;
}

void Animator::SetTrigger(const std::string& name) { params_[name].flag = true; }
void Animator::ResetTrigger(const std::string& name) { params_[name].flag = false; }
bool Animator::IsTriggerSet(const std::string& name) const { return GetBool(name); }

// The first caller gets true and clears the flag, so a second one in the same frame gets false. An
// unknown name is not created.
bool Animator::ConsumeTrigger(const std::string& name) {
  auto it = params_.find(name);
  if (it == params_.end() || !it->second.flag) return false;
  it->second.flag = false;
  return true;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= kLayerCount) throw std::out_of_range("layer");
  return layerWeights_[layer];
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= kLayerCount) throw std::out_of_range("layer");
  if (layer == 0) return;  // the base layer always counts in full
  layerWeights_[layer] = animation::Weight01(weight);
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
  lookAt_.weight = animation::Weight01(weight);
  lookAt_.body = animation::Weight01(bodyWeight);
  lookAt_.head = animation::Weight01(headWeight);
  lookAt_.eyes = animation::Weight01(eyesWeight);
  lookAt_.clamp = animation::Weight01(clampWeight);
}

void Animator::Evaluate(float dt) {
  // Bound at the first evaluation, so the placement the bones have then becomes the rest pose.
  if (!bones_.bound()) bones_.Bind(gameObject());
  // Drivers turn bones relative to where they are, so without this the turns would add up frame
  // after frame.
  bones_.RestoreRest();
  if (driver_) driver_->Apply(*this, bones_, dt);

  // The weight falls back to 0, so the look-at stops in the first pass where no handler asks for
  // it. The position is kept.
  lookAt_ = LookAt{};
  for (int layer : ikLayers_)
    detail::InvokeEventHandler(gameObject(), Handler::OnAnimatorIK, ikTargets_,
                               [layer](Behaviour& b) { b.OnAnimatorIK(layer); });
  ApplyLookAt();
}

void Animator::ApplyLookAt() {
  if (lookAt_.weight <= 0.f) return;
  // A clamp of 0 allows 180 degrees, 0.5 allows 90 and 1 allows none.
  const float maxDegrees = (1.f - lookAt_.clamp) * 180.f;
  // The chest takes the body's share first, the head then turns the rest of the way by its own.
  HumanBone chestBones[] = {HumanBone::UpperChest, HumanBone::Chest, HumanBone::Spine};
  // Only the first of these bones that the rig has is turned; the break ends the search even when
  // the target sits exactly on it.
  for (HumanBone cb : chestBones) {
    Transform* chest = bones_.Get(cb);
    if (!chest) continue;
    Vec3 dir = math::SafeNormalize(lookAtPosition_ - chest->position());
    // Half strength and half limit: with weight 1, body 0.6 and clamp 0.5 the chest makes 0.3 of a
    // turn capped at 45 degrees.
    if (dir != Vec3(0.f))
      TurnToward(*chest, bones_.FacingOf(cb), dir, lookAt_.weight * lookAt_.body * 0.5f, maxDegrees * 0.5f);
    break;
  }
  if (Transform* head = bones_.Get(HumanBone::Head)) {
    // Measured after the chest has turned, because that turn moves and rotates a head below it.
    Vec3 dir = math::SafeNormalize(lookAtPosition_ - head->position());
    if (dir != Vec3(0.f)) TurnToward(*head, bones_.FacingOf(HumanBone::Head), dir, lookAt_.weight * lookAt_.head, maxDegrees);
  }
}

void Animator::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  int kind = PoseDriverRegistry::IndexOf(rig_);
  v.VisitEnum("rig", kind, PoseDriverRegistry::Names());
  v.Field("ikLayers", ikLayers_);
  std::vector<float> weights(layerWeights_, layerWeights_ + kLayerCount);
  v.Field("layerWeights", weights);
  if (v.IsLoading()) {
    // Going through SetRig builds the driver along with the name.
    SetRig(PoseDriverRegistry::Names()[static_cast<std::size_t>(kind)]);
    // Starts at 1 because layer 0 is fixed. Extra entries are ignored, and a short list leaves the
    // remaining layers unchanged.
    for (std::size_t i = 1; i < weights.size() && i < static_cast<std::size_t>(kLayerCount); ++i)
      SetLayerWeight(static_cast<int>(i), weights[i]);
  }
}

}  // namespace engine
