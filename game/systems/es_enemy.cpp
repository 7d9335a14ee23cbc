#include "game/systems/es_enemy.hpp"

#include <cmath>
#include <utility>

#include "engine/async/delay.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/render/material.hpp"
#include "engine/tween/tween.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy_view.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/level/level_data.hpp"

namespace game {

bool ESEnemy::CanSeeObject(const CEnemy& enemy, const engine::SceneObject& target) {
  const EnemyConfig* config = enemy.Config();
  const engine::Transform* eye = enemy.VisionEye();
  if (!config || !eye) return false;
  const engine::Vec3 facing = enemy.transform().forward();
  const engine::Vec3 eyePosition = eye->position();
  const engine::Vec3 targetPosition = target.transform().position();
  engine::Vec3 offset = targetPosition - eyePosition;
  offset.y = 0.f;
  const float angle = engine::math::Angle(facing, offset);
  const float distance = glm::length(offset);
  const float height = targetPosition.y - eyePosition.y;
  const bool inside = angle < config->visionAngle * 0.5f && distance < config->visionRange &&
                      height < config->visionHeightAbove && height > -config->visionHeightBelow;
  if (!target.activeSelf() || !inside) return false;
  // A target straight above or below the eye: a ray of no length meets nothing.
  if (distance <= 0.f) return true;

  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(eyePosition, offset / distance, hit, distance, config->VisionLayerMask())) return true;
  const engine::Collider* collider = hit.collider.Get();
  if (!collider) return true;
  if (&collider->gameObject() == &target) return true;
  // A hit on a part of the target (a bone collider of its rig) is a hit on the target.
  for (const engine::Transform* t = collider->transform().parent(); t; t = t->parent())
    if (t == &target.transform()) return true;
  return false;
}

bool ESEnemy::CanHearObject(const CEnemy& enemy, const engine::SceneObject& target) {
  const EnemyConfig* config = enemy.Config();
  if (!config) return false;
  return glm::distance(target.transform().position(), enemy.transform().position()) < config->areaOfHearingRadius;
}

engine::Task<> ESEnemy::OnSystemEnable() {
  _config = co_await corvane::Managers::ResolveAsync<MConfig>();
  _game = co_await corvane::Managers::ResolveAsync<MGame>();
  _world = co_await corvane::Managers::ResolveAsync<MWorld>();
  MWorld* world = _world.Get();
  if (!world) co_return;  // its lookup timed out, with its own error line
  engine::Ref<ESEnemy> self(this);
  LifetimeDisposables.Add(world->LevelLoaded.Subscribe([self](const bool&) {
    if (ESEnemy* system = self.Get()) system->OnLevelLoaded().Forget();
  }));
}

void ESEnemy::OnEntityRegistered(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  if (!enemy) return;
  engine::Ref<CEnemy> ref(enemy);
  engine::Ref<corvane::Entity> entityRef(&entity);
  AddToEntityDisposable(entity, enemy->UpdateWatchers.Subscribe([this, ref] {
    if (CEnemy* e = ref.Get()) UpdateWatchers(*e);
  }));
  AddToEntityDisposable(entity, enemy->UpdateListeners.Subscribe([this, ref] {
    if (CEnemy* e = ref.Get()) UpdateListeners(*e);
  }));
  AddToEntityDisposable(entity, enemy->Die.Subscribe([this, entityRef] {
    if (corvane::Entity* e = entityRef.Get()) DieHandler(*e);
  }));
  AddToEntityDisposable(entity, enemy->OnDie.Subscribe([this, ref] {
    if (CEnemy* e = ref.Get()) OnDieHandler(*e);
  }));
}

void ESEnemy::OnEntityUnregistered(corvane::Entity& entity) {
  if (CEnemy* enemy = entity.EComponent<CEnemy>()) {
    enemy->EnemyWatchers.Clear();
    enemy->EnemyListeners.Clear();
  }
}

void ESEnemy::UpdateWatchers(CEnemy& observer) {
  const engine::Ref<CEnemy> self(&observer);
  for (corvane::Entity* entity : AffectedEntities()) {
    CEnemy* other = entity->EComponent<CEnemy>();
    if (!other || other == &observer) continue;
    const bool seen = CanSeeObject(observer, other->gameObject());
    const bool listed = other->EnemyWatchers.Contains(self);
    if (seen && !listed)
      other->EnemyWatchers.Add(self);
    else if (!seen && listed)
      other->EnemyWatchers.Remove(self);
  }
}

void ESEnemy::UpdateListeners(CEnemy& observer) {
  const engine::Ref<CEnemy> self(&observer);
  for (corvane::Entity* entity : AffectedEntities()) {
    CEnemy* other = entity->EComponent<CEnemy>();
    if (!other || other == &observer) continue;
    const bool heard = CanHearObject(observer, other->gameObject());
    const bool listed = other->EnemyListeners.Contains(self);
    if (heard && !listed)
      other->EnemyListeners.Add(self);
    else if (!heard && listed)
      other->EnemyListeners.Remove(self);
  }
}

void ESEnemy::DieHandler(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyView* view = entity.EComponent<CEnemyView>();
  if (!enemy) return;
  const engine::Ref<CEnemy> ref(enemy);

  if (CEnemyWeapon* weapon = enemy->Weapon()) {
    weapon->IsDisable = true;
    MWorld* world = _world.Get();
    LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
    // Keeps the dropped gun in the level, so that it goes with it.
    if (level) weapon->transform().SetParent(&level->transform(), true);
  }
  enemy->IsDie = true;
  if (!ref) return;
  enemy->OnDie.Execute();
  if (!ref) return;
  enemy->SetNoneState.Execute();
  if (!ref) return;
  if (view) {
    if (engine::SceneObject* cocoon = view->CoconGo()) cocoon->SetActive(true);
    if (engine::Animator* animator = view->Animator()) animator->SetEnabled(false);
  }
  if (CCharacterRagdoll* ragdoll = enemy->Ragdoll()) ragdoll->RagdollIsEnabled = true;
  if (!view) return;
  engine::Ref<engine::SkinnedMeshRenderer> renderer(view->MeshRenderer());
  if (!renderer) return;
  auto blend = std::make_shared<float>(0.f);
  engine::Tween::To([blend] { return *blend; },
                    [blend, renderer](float value) {
                      *blend = value;
                      if (engine::SkinnedMeshRenderer* r = renderer.Get()) r->material()->SetFloat("_Blend", value);
                    },
                    COCOON_BLEND, BLEND_DURATION);
}

void ESEnemy::OnDieHandler(CEnemy& enemy) {
  // Copies: a handler may change the lists (a watcher that fires re-evaluates nothing, but a death
  // inside the alarm would).
  const std::vector<engine::Ref<CEnemy>> watchers = enemy.EnemyWatchers.Items();
  const std::vector<engine::Ref<CEnemy>> listeners = enemy.EnemyListeners.Items();
  const engine::Vec3 spot = enemy.transform().position();
  for (const engine::Ref<CEnemy>& watcher : watchers)
    if (CEnemy* w = watcher.Get()) w->SetFireState.Execute();
  for (const engine::Ref<CEnemy>& listener : listeners)
    if (CEnemy* l = listener.Get()) l->SetAlertState.Execute(spot);
}

engine::Task<> ESEnemy::OnLevelLoaded() {
  engine::Ref<ESEnemy> self(this);
  co_await engine::Delay(VICTORY_COLLECT_DELAY);
  if (!self || !Initialized().Value()) co_return;

  auto allEnemies = std::make_shared<std::vector<engine::Ref<CEnemy>>>();
  std::vector<corvane::Entity*> entities(AffectedEntities().begin(), AffectedEntities().end());
  for (corvane::Entity* entity : entities)
    if (CEnemy* enemy = entity->EComponent<CEnemy>()) allEnemies->emplace_back(enemy);

  for (corvane::Entity* entity : entities) {
    CEnemy* enemy = entity->EComponent<CEnemy>();
    if (!enemy) continue;
    engine::Ref<corvane::Entity> entityRef(entity);
    AddToEntityDisposable(*entity, enemy->IsDie.Where([](bool dead) { return dead; }).Subscribe([this, allEnemies](const bool&) {
      for (const engine::Ref<CEnemy>& e : *allEnemies) {
        // An enemy destroyed meanwhile (its level went) is not a dead one.
        const CEnemy* live = e.Get();
        if (!live || !live->IsDie.Value()) return;
      }
      if (MGame* game = _game.Get()) game->WinConditionReached.Execute();
    }));
  }
}

}  // namespace game
