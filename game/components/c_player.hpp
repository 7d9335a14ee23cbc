#pragma once
// The hero's shared state: its ragdoll, whether it was shot, and the two death streams. The control
// system (ESPlayerControl) handles DieByShoot, sets IsDied and fires Die; bullets fire DieByShoot and
// ignore a hero whose IsDied is true.

#include <utility>

#include "engine/core/ref.hpp"
#include "engine/physics/collider.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "game/components/c_character_ragdoll.hpp"

namespace game {

class CEnemyWeapon;

class CPlayer final : public corvane::EntityComponent<CPlayer> {
  ENGINE_OBJECT(CPlayer, corvane::EntityComponent<CPlayer>)

 public:
  // The gun that fired and the hero's collider the bullet touched.
  using ShotBy = std::pair<engine::Ref<CEnemyWeapon>, engine::Ref<engine::Collider>>;

  // The CCharacterRagdoll on the same object, found at creation (null if there is none).
  engine::Ref<CCharacterRagdoll> Ragdoll;
  // True once the hero is shot; never reset during the hero's life.
  engine::ObservableValue<bool> IsDied{false};
  // Fires once, after IsDied became true.
  engine::CommandStream<> Die;
  engine::CommandStream<ShotBy> DieByShoot;

  void OnComponentCreation() override;
};

}  // namespace game
