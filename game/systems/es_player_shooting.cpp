/*
 * Turns each ShootHit record of the hero into a timed arrival. OnShootHit blocks input and sorts
 * the hit by tag; the enemy and perch branches either unblock and drop it, or clear the previous
 * shot, spawn a rope and give HookShoot a callback for the end. An enemy shot moves a tip step by
 * step, a perch shot only waits on a timer. After a taken shot IsBlockInput stays set: nothing
 * here clears it on arrival.
 */
#include "game/systems/es_player_shooting.hpp"

#include <memory>

#include "engine/content/instantiate.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/reactive/timer.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/modules/pool/pool.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/app_managers/sound.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_player_control.hpp"
#include "game/rope/grappling_rope.hpp"
#include "game/rope/sucker.hpp"

namespace game {

using engine::Vec3;
namespace math = engine::math;

engine::Task<> ESPlayerShooting::OnSystemEnable() {
  // Both _config and _world are tested again at each use: without a config the speed counts as 0,
  // without a level the rope gets no parent.
  _config = engine::Ref<MConfig>(co_await corvane::Managers::ResolveAsync<MConfig>());
  _game = engine::Ref<MGame>(co_await corvane::Managers::ResolveAsync<MGame>());
  _world = engine::Ref<MWorld>(co_await corvane::Managers::ResolveAsync<MWorld>());
}

void ESPlayerShooting::OnEntityRegistered(corvane::Entity& entity) {
  auto* control = entity.EComponent<CPlayerControl>();
  if (!control) {
    LogError("The hero " + entity.gameObject().GetName() + " has no CPlayerControl: it cannot shoot.");
    return;
  }
  engine::Ref<corvane::Entity> hero(&entity);
  AddToEntityDisposable(entity, control->ShootHit.Subscribe([this, hero](const engine::RaycastHit& hit) {
    if (corvane::Entity* live = hero.Get()) OnShootHit(*live, hit);
  }));
  // The tip flight stored in the component ends with the hero's stay too.
  engine::Ref<CPlayerShooting> shooting(entity.EComponent<CPlayerShooting>());
  // Reads ShootDisposable when the stay ends, not now, so it stops whichever flight is current by
  // then.
  AddToEntityDisposable(entity, engine::Disposable::FromAction([shooting] {
    if (CPlayerShooting* live = shooting.Get()) live->ShootDisposable.Dispose();
  }));
}

void ESPlayerShooting::OnShootHit(corvane::Entity& entity, const engine::RaycastHit& hit) {
  CPlayerControl& control = *entity.EComponent<CPlayerControl>();
  if (control.IsBlockInput.Value()) return;
  // Set before the branches run; each path that refuses the shot has to clear it again, or the
  // hero could not shoot any more.
  control.IsBlockInput = true;
  engine::Transform* target = hit.transform.Get();
  if (target && target->gameObject().CompareTag("Enemy")) {
    OnEnemyHit(entity, hit);
  } else if (!target || !target->gameObject().CompareTag("Placement")) {
    control.IsBlockInput = false;
  } else {
    OnPlacementHit(entity, hit);
  }
}

void ESPlayerShooting::OnEnemyHit(corvane::Entity& entity, const engine::RaycastHit& hit) {
  CPlayerControl& control = *entity.EComponent<CPlayerControl>();
  engine::Transform& target = *hit.transform.Get();
  // The search goes up through the parents because the collider that was hit may sit below the
  // object with CEnemy.
  if (CEnemy* enemy = target.gameObject().GetComponentInParent<CEnemy>(); enemy && enemy->IsDie.Value()) {
    control.IsBlockInput = false;
    return;
  }
  AimAndSpawnRope(entity);
  engine::Ref<CPlayerShooting> shooting(entity.EComponent<CPlayerShooting>());
  // Copied because the flight outlasts this call, and the caller's record may be gone by the time
  // the tip arrives.
  const engine::RaycastHit record = hit;
  HookShoot(entity, target.position(), [shooting, record] {
    if (CPlayerShooting* live = shooting.Get()) live->OnEnemyHooked.Execute(record);
  }, true);
}

// Unlike the enemy branch, looks for the component on the hit object itself, and aims at the
// perch's own default point rather than at the spot the cast touched.
void ESPlayerShooting::OnPlacementHit(corvane::Entity& entity, const engine::RaycastHit& hit) {
  CPlayerControl& control = *entity.EComponent<CPlayerControl>();
  auto* placement = hit.transform->gameObject().GetComponent<VuvovuVavPlacement>();
  // A "Placement" collider without its perch (content the level check refuses) is no target.
  if (!placement || placement == control.CurrentPlacement.Get()) {
    control.IsBlockInput = false;
    return;
  }
  AimAndSpawnRope(entity);
  engine::Ref<CPlayerShooting> shooting(entity.EComponent<CPlayerShooting>());
  engine::Ref<VuvovuVavPlacement> perch(placement);
  HookShoot(entity, placement->GetDefaultVuvovuvavPosition(), [shooting, perch] {
    if (CPlayerShooting* live = shooting.Get()) live->OnPlacementHooked.Execute(perch);
  }, false);
}

void ESPlayerShooting::AimAndSpawnRope(corvane::Entity& entity) {
  CPlayerShooting& shooting = *entity.EComponent<CPlayerShooting>();
  if (engine::Animator* animator = entity.EComponent<CPlayerView>()->Animator()) {
    animator->SetTrigger("Shot");
    animator->SetLayerWeight(1, 1.f);
  }
  // The old flight has to stop before its tip is despawned; otherwise its routine would go on
  // moving a tip that is already back in the pool.
  shooting.ShootDisposable.Dispose();
  if (Sucker* tip = shooting.Sucker.Get()) {
    corvane::Pool::Despawn(*tip);
    shooting.Sucker.Reset();
  }
  shooting.CurrentRope.Reset();
  MConfig* config = _config.Get();
  MWorld* world = _world.Get();
  LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  if (config && config->Core() && config->Core()->grapplingRopePrefab) {
    engine::SceneObject& rope =
        engine::Instantiate(*config->Core()->grapplingRopePrefab, level ? &level->transform() : nullptr);
    // Without a prefab CurrentRope stays empty: HookShoot then skips InitRope, but the arrival is
    // still announced.
    shooting.CurrentRope = engine::Ref<GrapplingRope>(rope.GetComponent<GrapplingRope>());
  } else {
    LogError("CoreConfig names no grapplingRopePrefab: the shot has no rope.");
  }
  Sound::PlaySound(SoundTypes::Web);
}

void ESPlayerShooting::HookShoot(corvane::Entity& entity, const Vec3& targetPos,
                                 std::function<void()> hookReachedTarget, bool sucker) {
  CPlayerShooting& shooting = *entity.EComponent<CPlayerShooting>();
  engine::Transform* firePoint = shooting.FirePoint();
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  const Vec3 from = firePoint ? firePoint->position() : entity.transform().position();
  const float speed = core ? core->ropeShootSpeed : 0.f;
  // Flight time is distance over speed: 12 units at a speed of 40 take 0.3 s. With no config or a
  // speed of 0 it is 0, so the shot arrives without travelling. The target point is fixed here; a
  // target that moves is not followed.
  const float duration = speed > 0.f ? glm::length(targetPos - from) / speed : 0.f;

  if (sucker) {
    engine::Transform* spawned =
        core && core->suckerPrefab ? corvane::Pool::Spawn(core->suckerPrefab, from, math::Identity(), nullptr) : nullptr;
    Sucker* tip = spawned ? spawned->gameObject().GetComponent<Sucker>() : nullptr;
    if (!tip) {
      LogError("No rope tip to fly: CoreConfig's suckerPrefab is missing or has no Sucker.");
      if (spawned) corvane::Pool::Despawn(*spawned);
    }
    shooting.Sucker = engine::Ref<Sucker>(tip);
    if (tip) tip->transform().LookAt(targetPos);
    engine::Ref<CPlayerShooting> owner(&shooting);
    engine::Ref<Sucker> flying(tip);
    struct Flight {
      bool begun = false;
      Vec3 start{0.f};
      float elapsed = 0.f;
    };
    // Held through a shared pointer because the routine's lambda is not mutable: its own captures
    // are const, while the progress must change from step to step.
    auto flight = std::make_shared<Flight>();
    engine::Disposable routine = engine::Routine::Start([owner, flying, flight, targetPos, duration, hookReachedTarget] {
      Sucker* tip = flying.Get();
      if (!flight->begun) {
        flight->begun = true;
        if (tip) flight->start = tip->transform().position();
      }
      if (flight->elapsed < duration) {
        // Unscaled time, so slowing the game down does not slow the tip.
        flight->elapsed += engine::Time::unscaledDeltaTime();
        if (tip) {
          // The clamp puts the tip exactly on the target when the last step overshoots. That step
          // still returns true, so the arrival is announced one step later.
          tip->transform().SetPosition(flight->start + (targetPos - flight->start) *
                                                           math::Clamp01(flight->elapsed / duration));
          // Reaches 1 after two thirds of the flight and goes on to 1.5 or more: with a duration
          // of 0.3 s it is 1 at 0.2 s.
          tip->ShapeValue = flight->elapsed / (duration / 1.5f);
        }
        return true;
      }
      // Runs while the tip is still out. The callback may change the component, so owner and
      // Sucker are looked up again afterwards, and the tip is despawned only if it is still the
      // one this routine flew.
      hookReachedTarget();
      if (CPlayerShooting* live = owner.Get()) {
        if (Sucker* still = live->Sucker.Get(); still && still == tip) {
          corvane::Pool::Despawn(*still);
          live->Sucker.Reset();
        }
        live->ShootDisposable.Dispose();
      }
      return false;
    });
    shooting.ShootDisposable = std::move(routine);
  } else {
    // This wait belongs to the hero's stay and is not kept in ShootDisposable, which holds only
    // tip flights.
    AddToEntityDisposable(entity, engine::Timer::After(duration, std::move(hookReachedTarget)));
  }

  if (GrapplingRope* rope = shooting.CurrentRope.Get()) rope->InitRope(firePoint, targetPos, false);
}

}  // namespace game
