#pragma once
// ESEnemyShooting: the enemies' guns. While its owner lives a gun draws a laser sight from its muzzle,
// after every per-frame update; each Shoot request takes a bullet from the pool at the muzzle, aims it
// at the target and, one frame later (once the bullet is registered with CSEnemyBullets), sends it
// flying. A disabled gun (its owner died) goes dark and falls as a physics body.

#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "game/components/c_enemy_weapon.hpp"

namespace game {

class MConfig;

class ESEnemyShooting final : public corvane::OnEntitySystem {
  ENGINE_OBJECT(ESEnemyShooting, corvane::OnEntitySystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CEnemyWeapon)

 public:
  // Frames a shot may wait, after the first, for its bullet's registration.
  static constexpr int MAX_EXTRA_FRAMES_FOR_REGISTRATION = 3;

  engine::Task<> OnSystemEnable() override;
  void OnEntityRegistered(corvane::Entity& entity) override;
  void OnSystemLateUpdate() override;

  // The laser: a ray of LineLength from the muzzle along its forward, drawn to the first hit.
  static void OnWeaponLateUpdate(CEnemyWeapon& weapon);

 private:
  engine::Task<> OnShoot(engine::Vec3 targetPosition, engine::Ref<CEnemyWeapon> weapon);

  engine::Ref<MConfig> _config;
};

}  // namespace game
