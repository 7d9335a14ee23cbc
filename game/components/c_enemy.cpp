/*
 * Looks up an enemy's ragdoll and gun once, at creation, and answers the aim assist from that
 * stored ragdoll.
 */
#include "game/components/c_enemy.hpp"

#include "engine/physics/rigidbody.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy_weapon.hpp"

namespace game {

void CEnemy::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("_config", _config);
  v.Field("_alert", _alert);
  v.Field("_visionEye", _visionEye);
}

void CEnemy::OnComponentCreation() {
  // The ragdoll must sit on this very object, while the gun may also sit on a child.
  ragdoll_ = engine::Ref<CCharacterRagdoll>(gameObject().GetComponent<CCharacterRagdoll>());
  weapon_ = engine::Ref<CEnemyWeapon>(gameObject().GetComponentInChildren<CEnemyWeapon>());
}

engine::Transform* CEnemy::GetAssistAimLock() const {
  const CCharacterRagdoll* ragdoll = ragdoll_.Get();
  // A missing ragdoll and a ragdoll without a head body both end in null, so callers must check
  // the result.
  engine::Rigidbody* head = ragdoll ? ragdoll->Head() : nullptr;
  return head ? &head->transform() : nullptr;
}

}  // namespace game
