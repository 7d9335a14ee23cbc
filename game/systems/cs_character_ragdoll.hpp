#pragma once
// Applies every CCharacterRagdoll's RagdollIsEnabled: false (delivered at registration) makes the bone
// bodies kinematic, true hands them to the physics world. On the first delivery the character's root
// keeps its collider only as a trigger and loses its own body: from then on the bones carry the physics.
// A character without bone bodies is left exactly as it is.

#include "framework/core/ecs/on_component_system.hpp"
#include "game/components/c_character_ragdoll.hpp"

namespace game {

class CSCharacterRagdoll final : public corvane::OnComponentSystem<CCharacterRagdoll> {
  ENGINE_OBJECT(CSCharacterRagdoll, corvane::OnComponentSystem<CCharacterRagdoll>)

 public:
  void OnComponentRegistered(CCharacterRagdoll& component) override;

  static void Apply(CCharacterRagdoll& ragdoll, bool enabled);
};

}  // namespace game
