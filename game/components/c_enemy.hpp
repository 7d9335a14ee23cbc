#pragma once
// CEnemy: the data of one enemy. Its perception lists (who sees it, who hears it), the requests that kill
// it or move it between states, and what it found on its own hierarchy at creation: the ragdoll of its
// root object and its gun. ESEnemy fills the lists and runs the death; ESEnemyControl carries out the
// state requests.

#include <cstdint>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_list.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "game/components/enemy_state.hpp"
#include "game/configs/enemy_config.hpp"

namespace game {

class CCharacterRagdoll;
class CEnemyWeapon;

class CEnemy final : public corvane::EntityComponent<CEnemy> {
  ENGINE_OBJECT(CEnemy, corvane::EntityComponent<CEnemy>)

 public:
  const EnemyConfig* Config() const { return _config.get(); }
  void SetConfig(engine::AssetRef<EnemyConfig> config) { _config = std::move(config); }
  // The marker above the enemy, shown while it is alerted or firing.
  engine::SceneObject* Alert() const { return _alert.Get(); }
  void SetAlert(engine::SceneObject* alert) { _alert = engine::Ref<engine::SceneObject>(alert); }
  // Where the vision test looks from.
  engine::Transform* VisionEye() const { return _visionEye.Get(); }
  void SetVisionEye(engine::Transform* eye) { _visionEye = engine::Ref<engine::Transform>(eye); }

  // True once the enemy is dead; never reset.
  engine::ObservableValue<bool> IsDie{false};
  EnemyState State = EnemyState::None;

  // Found at creation: the ragdoll on this object, the first active gun on it or below it.
  CCharacterRagdoll* Ragdoll() const { return ragdoll_.Get(); }
  CEnemyWeapon* Weapon() const { return weapon_.Get(); }

  // Request: kill this enemy (the hero's grab sends it).
  engine::CommandStream<> Die;
  // This enemy has just died.
  engine::CommandStream<> OnDie;
  // Enemies that saw this one, and heard it, at their own latest evaluation. Plain references.
  engine::ObservableList<engine::Ref<CEnemy>> EnemyWatchers;
  engine::ObservableList<engine::Ref<CEnemy>> EnemyListeners;
  // Requests: re-evaluate whom this enemy sees, and whom it hears.
  engine::CommandStream<> UpdateWatchers;
  engine::CommandStream<> UpdateListeners;
  // Requests to the state machine: go on alert towards a world position, open fire, stop everything.
  engine::CommandStream<engine::Vec3> SetAlertState;
  engine::CommandStream<> SetFireState;
  engine::CommandStream<> SetNoneState;

  // What the hero's aim assist locks onto: the ragdoll's head body (null while there is none).
  engine::Transform* GetAssistAimLock() const;

  // Moves on whenever any enemy component is enabled, disabled or destroyed: a system that keeps plain
  // pointers to enemies between calls knows from it when to look again.
  static std::uint64_t LifeGeneration() { return lifeGeneration_; }

  ~CEnemy() override { ++lifeGeneration_; }
  void OnComponentCreation() override;
  void OnComponentEnable() override { ++lifeGeneration_; }
  void OnComponentDisable() override { ++lifeGeneration_; }
  void VisitFields(engine::FieldVisitor& v) override;

 private:
  engine::AssetRef<EnemyConfig> _config;
  engine::Ref<engine::SceneObject> _alert;
  engine::Ref<engine::Transform> _visionEye;
  engine::Ref<CCharacterRagdoll> ragdoll_;
  engine::Ref<CEnemyWeapon> weapon_;
  static inline std::uint64_t lifeGeneration_ = 0;

  // ESEnemy's mirror of the lists: the enemies whose EnemyWatchers (EnemyListeners) hold this one, once
  // per entry, kept from the lists' own notifications while those enemies are in the system. It lets
  // a walk know whether this enemy is listed by another without reading the other's list.
  friend class ESEnemy;
  std::vector<CEnemy*> watching_;
  std::vector<CEnemy*> listening_;
  // Its place in ESEnemy's member list, as of the list's last making.
  std::size_t memberIndex_ = 0;
};

}  // namespace game
