/*
 * Looks up the hero's ragdoll once, at creation, on its own object only.
 */
#include "game/components/c_player.hpp"

#include "engine/core/scene_object.hpp"

namespace game {

void CPlayer::OnComponentCreation() {
  Ragdoll = engine::Ref<CCharacterRagdoll>(gameObject().GetComponent<CCharacterRagdoll>());
}

}  // namespace game
