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

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "game/components/c_enemy.hpp"
#include "game/systems/enemy_position_grid.hpp"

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
  // Reaches (metres) beyond which a walk tests every member rather than asking the grid.
  static constexpr float MAX_GRID_REACH = 10000.f;

  // Does `enemy` see `target`? Horizontal cone from its eye around its root's facing, strict limits,
  // then one horizontal ray at eye height on the config's vision mask.
  static bool CanSeeObject(const CEnemy& enemy, const engine::SceneObject& target);
  // Is `target` within the hearing radius of `enemy`'s root (3D distance, walls ignored)?
  static bool CanHearObject(const CEnemy& enemy, const engine::SceneObject& target);

  // The observer's side of both tests, read once for a whole walk over the other enemies.
  struct Senses {
    bool sees = false;
    engine::Vec3 eye{0.f};
    engine::Vec3 facing{0.f};
    float halfAngle = 0.f, range = 0.f, above = 0.f, below = 0.f;
    std::uint32_t mask = 0;
    // Squared distances beyond which the exact test cannot pass (a margin above rounding).
    float rangeSqBound = 0.f;
    bool hears = false;
    engine::Vec3 root{0.f};
    float hearing = 0.f, hearingSqBound = 0.f;
  };
  static Senses SensesOf(const CEnemy& enemy);
  // The tests with the target's position given (the walks read it from the step's snapshot).
  static bool Sees(const Senses& senses, const engine::SceneObject& target, const engine::Vec3& targetPosition);
  static bool Hears(const Senses& senses, const engine::Vec3& targetPosition);

  engine::Task<> OnSystemEnable() override;
  void OnSystemDisable() override;
  void OnEntityRegistered(corvane::Entity& entity) override;
  void OnEntityUnregistered(corvane::Entity& entity) override;

 private:
  void UpdateWatchers(CEnemy& observer);
  void UpdateListeners(CEnemy& observer);
  void DieHandler(corvane::Entity& entity);
  void OnDieHandler(CEnemy& enemy);
  engine::Task<> OnLevelLoaded();
  // The enemies of the affected entities, with what a walk reads of them, made again after the set or
  // any enemy's life changed (CEnemy::LifeGeneration). A walk keeps the list it started with, and
  // starts again with a fresh one if an enemy's life changes under it.
  struct Member {
    CEnemy* enemy;
    const engine::SceneObject* object;
  };
  using MemberList = std::vector<Member>;
  using EnemyList = engine::ObservableList<engine::Ref<CEnemy>>;
  std::shared_ptr<const MemberList> Members();
  // One observer's walk: every member is tested and its list corrected. During a physics step the
  // members' positions are those of the step's snapshot, and only members within `reach` of `centre`
  // (x and z) are tested: the others cannot pass, so of them only those listing the observer (its
  // mirror says which) are visited, to be taken off. Outside a physics step every member is tested at
  // its current position.
  template <class Test>
  void Walk(CEnemy& observer, EnemyList CEnemy::*list, std::vector<CEnemy*> CEnemy::*mirror,
            const engine::Vec3& centre, float reach, Test test);
  // The members' positions and grid for the current physics step; null outside one.
  const EnemyPositionGrid* StepSnapshot(const std::shared_ptr<const MemberList>& members);
  // Keeps the observers' mirrors of one list of `target` (entries present now, then every change).
  void MirrorList(corvane::Entity& entity, CEnemy& target, EnemyList CEnemy::*list, std::vector<CEnemy*> CEnemy::*mirror);
  static void Unmirror(CEnemy& target, EnemyList CEnemy::*list, std::vector<CEnemy*> CEnemy::*mirror);

  engine::Ref<MConfig> _config;
  engine::Ref<MGame> _game;
  engine::Ref<MWorld> _world;
  std::shared_ptr<const MemberList> members_;
  std::uint64_t membersGeneration_ = 0;
  // The step snapshot and what it was made for.
  EnemyPositionGrid grid_;
  std::shared_ptr<const MemberList> gridMembers_;
  int gridFrame_ = -1;
  double gridFixedTime_ = -1.0;
  // Which members the current walk tested (by member index), by walk stamp.
  std::vector<std::uint32_t> visited_;
  std::uint32_t walkStamp_ = 0;
  // Buffers kept between steps, so that the walks allocate nothing once warm.
  std::vector<engine::Vec3> snapshotPositions_;
  std::vector<CEnemy*> listedScratch_;
  int walkDepth_ = 0;  // walks under way: the outer one owns listedScratch_
};

}  // namespace game
