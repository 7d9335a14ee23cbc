#pragma once
// The hero's rope shot. At the end of a drag it decides whether the shot is taken (not while the hero's
// input is blocked; not at nothing, at the hero's own perch or at a dead enemy), launches a rope under
// the current level, flies the pooled suction-cup tip to an enemy or times the rope's flight to a perch,
// and announces the arrival (CPlayerShooting.OnEnemyHooked / OnPlacementHooked). Flights are bound to
// the hero's stay in the system: a hero that leaves never hears of its arrival.

#include <functional>

#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/components/c_player_view.hpp"

namespace game {

class CPlayerControl;
class MConfig;
class MGame;
class MWorld;

class ESPlayerShooting final : public corvane::OnEntitySystem {
  ENGINE_OBJECT(ESPlayerShooting, corvane::OnEntitySystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CPlayerShooting, CPlayerView)

 public:
  engine::Task<> OnSystemEnable() override;
  void OnEntityRegistered(corvane::Entity& entity) override;

 private:
  void OnShootHit(corvane::Entity& entity, const engine::RaycastHit& hit);
  void OnEnemyHit(corvane::Entity& entity, const engine::RaycastHit& hit);
  void OnPlacementHit(corvane::Entity& entity, const engine::RaycastHit& hit);
  // The shot's animation, a fresh rope under the level (a tip still flying goes back to the pool).
  void AimAndSpawnRope(corvane::Entity& entity);
  // Flies to `targetPos` (with the tip, or timed without it), then calls `hookReachedTarget`.
  void HookShoot(corvane::Entity& entity, const engine::Vec3& targetPos, std::function<void()> hookReachedTarget,
                 bool sucker);

  engine::Ref<MConfig> _config;
  engine::Ref<MGame> _game;
  engine::Ref<MWorld> _world;
};

}  // namespace game
