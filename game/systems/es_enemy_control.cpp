/*
 * Drives the enemies through their states, one switch per enemy and physics step. A new enemy
 * starts in Wait; Countdown turns Wait and Alert into Patrol, and arriving at a route point turns
 * Patrol back into Wait. Alert, Fire and None are entered through the enemy's state signals, which
 * ESEnemy raises on a death, and Fire ends by a timed sequence. State, timers and route position
 * live on the components, so the methods here share them through the entity.
 */
#include "game/systems/es_enemy_control.hpp"

#include <cmath>
#include <limits>

#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/sequence.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/components/c_player.hpp"

namespace game {

namespace {

void ShowAlert(CEnemy& enemy, bool shown) {
  if (engine::SceneObject* alert = enemy.Alert()) alert->SetActive(shown);
}

void SetAgentEnabled(CEnemyControl& control, bool enabled) {
  if (engine::NavMeshAgent* agent = control.Agent()) agent->SetEnabled(enabled);
}

// A missing agent counts as disabled. True therefore also means that Agent() is not null, which
// AlertState and GoToNextPoint count on when they use it directly.
bool AgentEnabled(const CEnemyControl& control) {
  const engine::NavMeshAgent* agent = control.Agent();
  return agent && agent->enabled();
}

void SetAim(CEnemyView* view, bool aim) {
  if (!view) return;
  if (engine::Animator* animator = view->Animator()) animator->SetBool("Aim", aim);
}

// Normalised linear interpolation, the short way round.
engine::Quat Nlerp(const engine::Quat& from, engine::Quat to, float t) {
  // A long step can push the factor above 1; clamped, the turn ends at the target rotation instead
  // of passing it.
  t = engine::math::Clamp01(t);
  // A quaternion and its negative are the same rotation. A negative dot product means the blend
  // would take the long way, so the target's sign is flipped.
  if (glm::dot(from, to) < 0.f) to = -to;
  return glm::normalize(from * (1.f - t) + to * t);
}

}  // namespace

engine::Task<> ESEnemyControl::OnSystemEnable() {
  _config = co_await corvane::Managers::ResolveAsync<MConfig>();
}

void ESEnemyControl::OnEntityRegistered(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyControl* control = entity.EComponent<CEnemyControl>();
  CEnemyView* view = entity.EComponent<CEnemyView>();
  if (!enemy || !control) return;
  engine::Ref<corvane::Entity> ref(&entity);
  AddToEntityDisposable(entity, enemy->SetAlertState.Subscribe([this, ref](const engine::Vec3& position) {
    if (corvane::Entity* e = ref.Get()) AlertState(*e, position);
  }));
  AddToEntityDisposable(entity, enemy->SetFireState.Subscribe([this, ref] {
    if (corvane::Entity* e = ref.Get()) FireState(*e);
  }));
  AddToEntityDisposable(entity, enemy->SetNoneState.Subscribe([this, ref] {
    if (corvane::Entity* e = ref.Get()) NoneState(*e);
  }));
  if (engine::NavMeshAgent* agent = control->Agent()) agent->SetAutoBraking(true);
  if (view) {
    engine::Ref<CEnemyView> viewRef(view);
    AddToEntityDisposable(entity, view->AnimatorIK.Subscribe([viewRef](const int& layer) {
      if (CEnemyView* v = viewRef.Get()) OnAnimatorIKHandler(*v, layer);
    }));
  }
  // Comes last, when the signals are connected. The agent gets no destination yet; the first one
  // is set once Patrol finds it arrived.
  WaitState(entity, FIRST_WAIT);
}

void ESEnemyControl::OnSystemFixedUpdate() {
  for (corvane::Entity* entity : AffectedEntities()) OnEnemyFixedUpdate(*entity);
}

void ESEnemyControl::OnEnemyFixedUpdate(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyControl* control = entity.EComponent<CEnemyControl>();
  if (!enemy || !control) return;
  CEnemyView* view = entity.EComponent<CEnemyView>();
  if (engine::NavMeshAgent* agent = control->Agent()) {
    if (view)
      if (engine::Animator* animator = view->Animator()) animator->SetFloat("Speed", glm::length(agent->velocity()));
  }

  // Read once per step: when Countdown moves an enemy from Wait to Patrol, the Patrol case first
  // runs in the next step.
  switch (enemy->State) {
    case EnemyState::None:
      PerceptionUpdate(*enemy);
      break;
    case EnemyState::Patrol: {
      engine::NavMeshAgent* agent = control->Agent();
      if (agent && Arrived(*agent, *control)) {
        // With three points and DestPoint 1, the agent is sent to point 1, DestPoint becomes 2,
        // and the wait takes the delay of point 2.
        GoToNextPoint(*control);
        const auto& points = control->GetPatrolData().points;
        // The wait uses the delay of the point after the one the agent was just sent to.
        if (!points.empty())
          WaitState(entity, points[static_cast<std::size_t>(control->DestPoint) % points.size()].delay);
      }
      PerceptionUpdate(*enemy);
      break;
    }
    case EnemyState::Wait:
      PerceptionUpdate(*enemy);
      Countdown(entity, *control);
      break;
    case EnemyState::Alert:
      // Neither Alert nor Fire updates perception, so the enemy stays on the lists it was on until
      // it is back in a calm state.
      Countdown(entity, *control);
      break;
    case EnemyState::Fire: {
      const engine::Transform* target = view ? view->AnimLookAtTarget.Get() : nullptr;
      if (!target) break;
      engine::Transform& root = enemy->transform();
      engine::Vec3 direction = target->position() - root.position();
      // Flattened, so that the body turns about the vertical axis only and does not tilt towards a
      // higher or lower target.
      direction.y = 0.f;
      // A target straight above or below leaves no direction, and normalising a zero vector would
      // put invalid numbers into the rotation.
      if (glm::length(direction) <= engine::math::kEpsilon) break;
      const engine::Quat look = engine::math::LookRotation(glm::normalize(direction), engine::math::kUp);
      // Covers a share of the remaining turn in each step, so the turn slows down near its end: a
      // factor of 0.1 closes about a tenth of what is left.
      root.SetRotation(Nlerp(root.rotation(), look, engine::Time::fixedDeltaTime() * FIRE_TURN_RATE));
      break;
    }
    case EnemyState::Confused:
      break;
  }
}

// Arrived means close to the point, or stalled near it: no real progress for STALL_TIME while
// within a few agent radii. The second case frees an agent that cannot get to the exact spot. Each
// call adds a step's time, so it has to be called once per physics step.
bool ESEnemyControl::Arrived(const engine::NavMeshAgent& agent, CEnemyControl& control) {
  const float remaining = agent.remainingDistance();
  if (remaining < ARRIVE_DISTANCE) return true;
  // Compared with the best distance so far, not the last one, so swaying back and forth does not
  // restart the timer. With a step of 0.1 and a best of 2.0, 1.95 is no progress and 1.85 is. The
  // best starts at infinity, so the first finite distance counts.
  if (remaining < control.ClosestRemaining - PROGRESS_STEP) {
    control.ClosestRemaining = remaining;
    control.NoProgressTime = 0.f;
    return false;
  }
  control.NoProgressTime += engine::Time::fixedDeltaTime();
  return control.NoProgressTime >= STALL_TIME && remaining <= ARRIVE_RADII * agent.radius();
}

void ESEnemyControl::Countdown(corvane::Entity& entity, CEnemyControl& control) {
  control.DelayTime -= engine::Time::fixedDeltaTime();
  // A delay of 0 still spends a step in Wait, since the time is looked at in the step after
  // WaitState sets it.
  if (control.DelayTime <= 0.f) PatrolState(entity);
}

void ESEnemyControl::PerceptionUpdate(CEnemy& enemy) {
  enemy.UpdateWatchers.Execute();
  enemy.UpdateListeners.Execute();
}

// Leaves the agent alone, so a destination given just before the call stays in force.
void ESEnemyControl::WaitState(corvane::Entity& entity, float delay) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyControl* control = entity.EComponent<CEnemyControl>();
  if (!enemy || !control) return;
  ShowAlert(*enemy, false);
  control->DelayTime = delay;
  enemy->State = EnemyState::Wait;
}

// Reached when a countdown runs out and at the end of Fire. It picks no destination: the agent
// goes on to the one it has, and the next point is chosen on arrival.
void ESEnemyControl::PatrolState(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyControl* control = entity.EComponent<CEnemyControl>();
  if (!enemy || !control) return;
  // An enemy without a route comes back here each time its wait runs out and is sent to wait
  // again.
  if (!control->GetPatrolData().isPatrol) {
    WaitState(entity, NO_ROUTE_WAIT);
    return;
  }
  ShowAlert(*enemy, false);
  // FireState has turned the agent off, and GoToNextPoint skips a disabled agent, so without this
  // the patrol would not go on.
  SetAgentEnabled(*control, true);
  CEnemyView* view = entity.EComponent<CEnemyView>();
  if (view) {
    view->AnimLookAt = false;
    view->AnimLookAtTarget.Reset();
  }
  SetAim(view, false);
  // Every walk of the patrol starts here (a dispatch leaves Patrol for Wait): its progress starts anew.
  control->ClosestRemaining = std::numeric_limits<float>::infinity();
  control->NoProgressTime = 0.f;
  enemy->State = EnemyState::Patrol;
}

void ESEnemyControl::NoneState(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyControl* control = entity.EComponent<CEnemyControl>();
  if (!enemy || !control) return;
  ShowAlert(*enemy, false);
  SetAgentEnabled(*control, false);
  enemy->State = EnemyState::None;
}

void ESEnemyControl::AlertState(corvane::Entity& entity, const engine::Vec3& alertPosition) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyControl* control = entity.EComponent<CEnemyControl>();
  if (!enemy || !control) return;
  // A firing enemy is not distracted and one in None stays down. One already in Alert takes the
  // new spot and gets the full time again.
  if (enemy->State == EnemyState::None || enemy->State == EnemyState::Fire) return;
  ShowAlert(*enemy, true);
  if (AgentEnabled(*control)) {
    control->Agent()->SetDestination(alertPosition);
    // The spot stays the agent's destination after Alert ends; once it is reached, the patrol
    // starts over at the first point.
    control->DestPoint = 0;
  }
  control->DelayTime = ALERT_TIME;
  enemy->State = EnemyState::Alert;
}

void ESEnemyControl::FireState(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyControl* control = entity.EComponent<CEnemyControl>();
  if (!enemy || !control) return;
  if (enemy->State == EnemyState::None) return;
  enemy->State = EnemyState::Fire;
  ShowAlert(*enemy, true);
  SetAgentEnabled(*control, false);
  MWorld* world = corvane::Managers::Resolve<MWorld>();
  // Without a world or a hero the enemy still goes through Fire: it does not turn and Shoot is not
  // executed, but the shot animation and the end time stay.
  engine::Ref<CPlayer> hero = world ? world->Player.Value() : engine::Ref<CPlayer>();
  CEnemyView* view = entity.EComponent<CEnemyView>();
  if (view) view->AnimLookAt = true;
  SetAim(view, true);
  if (view) view->AnimLookAtTarget = hero ? engine::Ref<engine::Transform>(&hero->transform()) : nullptr;

  // The callbacks below run long after this call, so they hold Refs and look the objects up again
  // each time.
  engine::Ref<corvane::Entity> ref(&entity);
  engine::Ref<CEnemy> enemyRef(enemy);
  engine::Ref<CEnemyView> viewRef(view);
  auto alive = [enemyRef] { return enemyRef && !enemyRef->IsDie.Value(); };
  auto shot = [alive, enemyRef, viewRef, hero] {
    if (!alive()) return;
    if (CEnemyView* v = viewRef.Get())
      if (engine::Animator* animator = v->Animator()) animator->SetTrigger("Shot");
    CPlayer* player = hero.Get();
    CCharacterRagdoll* ragdoll = player ? player->Ragdoll.Get() : nullptr;
    engine::Rigidbody* head = ragdoll ? ragdoll->Head() : nullptr;
    CEnemyWeapon* weapon = enemyRef->Weapon();
    // The hero is chosen once at the start, but the head's position is read at each shot, so later
    // shots follow the hero's movement.
    if (head && weapon) weapon->Shoot.Execute(head->transform().position());
  };
  engine::Sequence sequence = engine::Sequence::Create();
  for (double at : SHOT_TIMES) sequence.InsertCallback(at, shot);
  engine::Ref<ESEnemyControl> self(this);
  // No countdown runs in Fire, so this callback is what brings the enemy back to patrol. A dead
  // enemy is left in None.
  sequence.InsertCallback(FIRE_END, [self, alive, ref] {
    if (!alive()) return;
    ESEnemyControl* system = self.Get();
    corvane::Entity* e = ref.Get();
    if (system && e) system->PatrolState(*e);
  });
}

// DestPoint is the point to go to now, and is moved on afterwards: with three points, 2 leads to
// point 2 and then becomes 0. The modulo keeps it inside a shorter route. With the agent off, the
// route does not advance.
void ESEnemyControl::GoToNextPoint(CEnemyControl& control) {
  const auto& points = control.GetPatrolData().points;
  if (points.empty() || !AgentEnabled(control)) return;
  const auto index = static_cast<std::size_t>(control.DestPoint) % points.size();
  // A point without a transform leaves the destination as it was, but is still counted, so the
  // route does not get stuck on it.
  if (const engine::Transform* point = points[index].transform.Get()) control.Agent()->SetDestination(point->position());
  control.DestPoint = static_cast<int>((index + 1) % points.size());
}

void ESEnemyControl::OnAnimatorIKHandler(CEnemyView& view, int /*layer*/) {
  engine::Animator* animator = view.Animator();
  if (!animator) return;
  if (view.AnimLookAt) {
    animator->SetLookAtWeight(0.8f, 1.f, 1.f, 1.f);
    if (const engine::Transform* target = view.AnimLookAtTarget.Get()) animator->SetLookAtPosition(target->position());
  } else {
    // Weight zero lets go of the head; without it the last look would stay in force after Fire.
    animator->SetLookAtWeight(0.f, 1.f, 1.f);
  }
}

}  // namespace game
