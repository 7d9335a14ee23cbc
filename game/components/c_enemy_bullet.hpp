#pragma once
// CEnemyBullet: a pooled bullet. Its running flight, the gun that fired it, how long it may fly, and two
// streams: the request to start flying and the trigger entries of its collider. CSEnemyBullets does the
// flying and the hits. Every reuse from the pool starts clean: disabling the component ends the flight
// and forgets the gun.

#include <utility>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/collider.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/disposable.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "game/components/c_enemy_weapon.hpp"

namespace game {

class CEnemyBullet final : public corvane::EntityComponent<CEnemyBullet> {
  ENGINE_OBJECT(CEnemyBullet, corvane::EntityComponent<CEnemyBullet>)

 public:
  // The running flight, or empty.
  engine::Disposable MoveDisposable;
  engine::Ref<CEnemyWeapon> Weapon;
  // Seconds of flight before the bullet goes back to the pool.
  float LifeTime = 0.f;

  // Request: fly from this gun towards a world position.
  engine::CommandStream<std::pair<engine::Ref<CEnemyWeapon>, engine::Vec3>> StartMove;
  // Executed with the other collider whenever the bullet's trigger volume is entered.
  engine::CommandStream<engine::Ref<engine::Collider>> TriggerEnter;

  void OnTriggerEnter(engine::Collider& other) override { TriggerEnter.Execute(engine::Ref<engine::Collider>(&other)); }

  void OnComponentDisable() override {
    MoveDisposable.Dispose();
    Weapon.Reset();
    LifeTime = 0.f;
  }
};

}  // namespace game
