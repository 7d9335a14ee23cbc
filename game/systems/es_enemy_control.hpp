#pragma once
// ESEnemyControl: the state machine of every enemy. It waits, walks the patrol route on the navigation
// mesh, runs to an alarm, fires three shots at the hero, and stops for good when the enemy dies; it
// feeds the animator (walk speed, aiming pose, shot trigger, head look-at) and, in the calm states,
// asks ESEnemy every physics step to re-evaluate whom the enemy sees and hears.
//
//   (registration) -> Wait 2 s -> Patrol -> (arrived) Wait (next point's delay) -> Patrol ...
//   Wait/Patrol --SetAlertState(p)--> Alert 2 s (walking to p) -> Patrol (or Wait 5 s without a route)
//   any but None --SetFireState--> Fire: shots at 1.0, 1.2 and 1.4 s, Patrol at 2.0 s
//   any --SetNoneState--> None (the enemy died)

#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_control.hpp"
#include "game/components/c_enemy_view.hpp"

namespace game {

class MConfig;

class ESEnemyControl final : public corvane::OnEntitySystem {
  ENGINE_OBJECT(ESEnemyControl, corvane::OnEntitySystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CEnemy, CEnemyControl)

 public:
  // Seconds of the wait a freshly registered enemy starts with, of a route-less enemy's repeated wait,
  // and of an alert.
  static constexpr float FIRST_WAIT = 2.f;
  static constexpr float NO_ROUTE_WAIT = 5.f;
  static constexpr float ALERT_TIME = 2.f;
  // Remaining distance (metres) under which a patrolling agent has arrived.
  static constexpr float ARRIVE_DISTANCE = 0.1f;
  // The crowd keeps walkers apart: an agent standing on or beside a waypoint holds a walker short of it
  // (up to two radii and the separation's give), where it stands still for good. A walker that has come
  // within ARRIVE_RADII of its own radius of its destination and has not got closer by PROGRESS_STEP
  // metres for STALL_TIME seconds has arrived as well.
  static constexpr float ARRIVE_RADII = 3.f;
  static constexpr float PROGRESS_STEP = 0.02f;
  static constexpr float STALL_TIME = 0.5f;
  // The fire sequence: shots at these seconds after entering Fire, back to patrol at FIRE_END.
  static constexpr double SHOT_TIMES[3] = {1.0, 1.2, 1.4};
  static constexpr double FIRE_END = 2.0;
  // Turning towards the target while firing: lerp factor per second.
  static constexpr float FIRE_TURN_RATE = 5.f;

  engine::Task<> OnSystemEnable() override;
  void OnEntityRegistered(corvane::Entity& entity) override;
  void OnSystemFixedUpdate() override;

 private:
  void OnEnemyFixedUpdate(corvane::Entity& entity);
  void WaitState(corvane::Entity& entity, float delay);
  void PatrolState(corvane::Entity& entity);
  void NoneState(corvane::Entity& entity);
  void AlertState(corvane::Entity& entity, const engine::Vec3& alertPosition);
  void FireState(corvane::Entity& entity);
  static void GoToNextPoint(CEnemyControl& control);
  static bool Arrived(const engine::NavMeshAgent& agent, CEnemyControl& control);
  static void OnAnimatorIKHandler(CEnemyView& view, int layer);
  void Countdown(corvane::Entity& entity, CEnemyControl& control);
  static void PerceptionUpdate(CEnemy& enemy);

  engine::Ref<MConfig> _config;
};

}  // namespace game
