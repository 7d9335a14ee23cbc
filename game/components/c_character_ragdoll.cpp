/*
 * Gathers a character's bone bodies and its head from the object hierarchy, and applies bulk edits
 * to the bones. Each edit gathers them anew first, so it works on the hierarchy as it is now and
 * not on an older list.
 */
#include "game/components/c_character_ragdoll.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joint.hpp"

namespace game {

void CCharacterRagdoll::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("_drag", _drag);
  v.Field("_angularDrag", _angularDrag);
}

void CCharacterRagdoll::CacheRigidbodies() {
  _rigidbodies.clear();
  head_.Reset();
  for (engine::Rigidbody* body : gameObject().GetComponentsInChildren<engine::Rigidbody>(true)) {
    const std::string& name = body->gameObject().GetName();
    // The two tests are independent: a body named "mixamorig:Head" is both head and bone, while
    // plain "Head" is the head only and is left out of the bulk edits.
    if (name.find("Head") != std::string::npos) head_ = engine::Ref<engine::Rigidbody>(body);
    if (name.find("mixamo") != std::string::npos) _rigidbodies.emplace_back(body);
  }
}

void CCharacterRagdoll::UpdateProjection() {
  CacheRigidbodies();
  for (const auto& ref : _rigidbodies)
    if (engine::Rigidbody* body = ref.Get())
      if (auto* joint = body->gameObject().GetComponent<engine::CharacterJoint>()) joint->SetEnableProjection(true);
}

void CCharacterRagdoll::UpdateDrag() {
  CacheRigidbodies();
  for (const auto& ref : _rigidbodies)
    if (engine::Rigidbody* body = ref.Get()) {
      body->SetDrag(_drag);
      body->SetAngularDrag(_angularDrag);
    }
}

void CCharacterRagdoll::DeleteRigidbodies() {
  CacheRigidbodies();
  for (const auto& ref : _rigidbodies) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    engine::SceneObject& bone = body->gameObject();
    // Only components are destroyed and the bone's object stays, so `bone` remains usable after
    // each step. The body goes last, once the collider and joint beside it are gone.
    if (auto* collider = bone.GetComponentDerived<engine::Collider>()) engine::Engine::DestroyNow(*collider);
    if (auto* joint = bone.GetComponentDerived<engine::Joint>()) engine::Engine::DestroyNow(*joint);
    engine::Engine::DestroyNow(*body);
  }
  // What is left: a "Head" body outside the bone list may remain the head.
  CacheRigidbodies();
}

}  // namespace game
