#include "game/components/c_enemy.hpp"

#include "game/components/c_enemy_weapon.hpp"

namespace game {

void CEnemy::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("_config", _config);
  v.Field("_alert", _alert);
  v.Field("_visionEye", _visionEye);
}

void CEnemy::OnComponentCreation() {
  // The ragdoll lookup joins here once CCharacterRagdoll exists in the game.
  weapon_ = engine::Ref<CEnemyWeapon>(gameObject().GetComponentInChildren<CEnemyWeapon>());
}

// The head body of the ragdoll; there is no ragdoll component in the game yet.
engine::Transform* CEnemy::GetAssistAimLock() const { return nullptr; }

}  // namespace game
