#pragma once
// ESEnemy: what the enemies of a level know of each other, and what happens when one of them dies.
//
// - Perception: on request (the state machine asks every physics step of the calm states) an enemy
//   walks every other enemy and enters or leaves their watcher list (vision cone closed by a
//   line-of-sight ray) and their listener list (a hearing radius that walls do not stop).
// - Death: the gun drops into the level, the alarm goes out (watchers fire, listeners come running),
//   the body stops, is cocooned and goes limp.
// - Victory: one second after each LevelLoaded value the enemies present are collected; the death of the
//   last of them reports the win to MGame.
//
// Enemies never look for the hero: the only alarm is a comrade's death.

#include <memory>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "game/components/c_enemy.hpp"

namespace game {

class MConfig;
class MGame;
class MWorld;

class ESEnemy final : public corvane::OnEntitySystem {
  ENGINE_OBJECT(ESEnemy, corvane::OnEntitySystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CEnemy)

 public:
  // Seconds between a LevelLoaded value and the collection of the enemies for the victory check.
  static constexpr double VICTORY_COLLECT_DELAY = 1.0;
  // Cocoon: "_Blend" of the body's material instance goes from 0 to this over BLEND_DURATION.
  static constexpr float COCOON_BLEND = 0.8f;
  static constexpr double BLEND_DURATION = 0.5;

  // Does `enemy` see `target`? Horizontal cone from its eye around its root's facing, strict limits,
  // then one horizontal ray at eye height on the config's vision mask.
  static bool CanSeeObject(const CEnemy& enemy, const engine::SceneObject& target);
  // Is `target` within the hearing radius of `enemy`'s root (3D distance, walls ignored)?
  static bool CanHearObject(const CEnemy& enemy, const engine::SceneObject& target);

  engine::Task<> OnSystemEnable() override;
  void OnEntityRegistered(corvane::Entity& entity) override;
  void OnEntityUnregistered(corvane::Entity& entity) override;

 private:
  void UpdateWatchers(CEnemy& observer);
  void UpdateListeners(CEnemy& observer);
  void DieHandler(corvane::Entity& entity);
  void OnDieHandler(CEnemy& enemy);
  engine::Task<> OnLevelLoaded();

  engine::Ref<MConfig> _config;
  engine::Ref<MGame> _game;
  engine::Ref<MWorld> _world;
};

}  // namespace game
