#pragma once
// CSEnemyBullets: the flight and the hits of the enemies' bullets. A bullet flies in a straight line at
// bulletSpeed, stepped at the end of every frame, until bulletLifeTime runs out; walls and bodies do not
// stop it. Its first entry into a living hero's collider (tag "Player") kills the hero and returns the
// bullet to the pool. A level's removal returns the bullets still flying, so none outlives its round.

#include <utility>

#include "engine/async/cancellation_token.hpp"
#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/collider.hpp"
#include "framework/core/ecs/on_component_system.hpp"
#include "game/components/c_enemy_bullet.hpp"

namespace game {

class MConfig;

class CSEnemyBullets final : public corvane::OnComponentSystem<CEnemyBullet> {
  ENGINE_OBJECT(CSEnemyBullets, corvane::OnComponentSystem<CEnemyBullet>)

 public:
  engine::Task<> OnSystemEnable() override;
  void OnComponentRegistered(CEnemyBullet& bullet) override;

 private:
  void OnStartMove(CEnemyBullet& bullet, const engine::Ref<CEnemyWeapon>& weapon, const engine::Vec3& targetPosition);
  static engine::Task<> MoveRoutine(engine::Ref<CSEnemyBullets> self, engine::Ref<CEnemyBullet> bullet,
                                    engine::Vec3 targetPosition, engine::CancellationToken token);
  void OnTriggerEnterHandler(CEnemyBullet& bullet, engine::Collider& other);
  void DespawnFlyingBullets();

  engine::Ref<MConfig> _config;
};

}  // namespace game
