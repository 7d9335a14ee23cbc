/*
 * Subscribes to each registered ragdoll's enabled flag and switches its bone bodies between
 * kinematic and simulated. The subscription holds only a Ref, so a ragdoll that is gone is
 * skipped.
 */
#include "game/systems/cs_character_ragdoll.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

void CSCharacterRagdoll::OnComponentRegistered(CCharacterRagdoll& component) {
  engine::Ref<CCharacterRagdoll> ragdoll(&component);
  component.LifetimeDisposables.Add(component.RagdollIsEnabled.Subscribe([ragdoll](const bool& enabled) {
    if (CCharacterRagdoll* live = ragdoll.Get()) Apply(*live, enabled);
  }));
}

void CSCharacterRagdoll::Apply(CCharacterRagdoll& ragdoll, bool enabled) {
  engine::SceneObject& root = ragdoll.gameObject();
  for (const auto& ref : ragdoll.Rigidbodies()) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    if (auto* collider = root.GetComponentDerived<engine::Collider>()) collider->SetIsTrigger(true);
    // The root's own body may itself be listed as a bone and is then kept; the destroy check
    // avoids a second request on later passes.
    if (auto* own = root.GetComponent<engine::Rigidbody>(); own && own != body && !own->IsDestroyRequested())
      engine::Engine::Destroy(*own);
    // The order in both branches keeps a body from being kinematic while set to ContinuousDynamic.
    if (!enabled) {
      body->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
      body->SetIsKinematic(true);
    } else {
      body->SetIsKinematic(false);
      body->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    }
  }
}

}  // namespace game
