/*
 * Ties each registered gun's IsDisable and Shoot members to this system. From there the work
 * splits: the late update redraws the laser of every gun that is not disabled, while each Shoot
 * request runs its own coroutine that spawns, aims and launches a pooled bullet. The coroutine
 * spans several frames, so it keeps gun and bullet as Refs and looks the bullet up again after
 * each wait. The config resolved on enable supplies the bullet prefab.
 */
#include "game/systems/es_enemy_shooting.hpp"

#include "engine/async/delay.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/modules/pool/pool.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/sound.hpp"
#include "game/components/c_enemy_bullet.hpp"
#include "game/configs/core_config.hpp"

namespace game {

engine::Task<> ESEnemyShooting::OnSystemEnable() {
  _config = co_await corvane::Managers::ResolveAsync<MConfig>();
}

void ESEnemyShooting::OnEntityRegistered(corvane::Entity& entity) {
  CEnemyWeapon* weapon = entity.EComponent<CEnemyWeapon>();
  if (!weapon) return;
  engine::Ref<CEnemyWeapon> ref(weapon);
  AddToEntityDisposable(entity, weapon->IsDisable.Subscribe([ref](const bool& disabled) {
    CEnemyWeapon* gun = ref.Get();
    if (!disabled || !gun) return;
    // Leaving the kinematic state hands the gun to physics. Zero points erase the last laser
    // segment, which OnWeaponLateUpdate no longer redraws once IsDisable is true.
    if (engine::Rigidbody* rb = gun->Rb()) rb->SetIsKinematic(false);
    if (engine::LineRenderer* line = gun->LineRenderer()) line->SetPositionCount(0);
  }));
  AddToEntityDisposable(entity, weapon->Shoot.Subscribe([this, ref](const engine::Vec3& target) {
    // The task is not awaited, so several shots of one gun can be under way at once, each with its
    // own bullet.
    OnShoot(target, ref).Forget();
  }));
}

void ESEnemyShooting::OnSystemLateUpdate() {
  for (corvane::Entity* entity : AffectedEntities())
    if (CEnemyWeapon* weapon = entity->EComponent<CEnemyWeapon>()) OnWeaponLateUpdate(*weapon);
}

void ESEnemyShooting::OnWeaponLateUpdate(CEnemyWeapon& weapon) {
  if (weapon.IsDisable.Value()) return;
  const engine::Transform* muzzle = weapon.BulletSpawnPoint();
  engine::LineRenderer* line = weapon.LineRenderer();
  if (!muzzle || !line) return;
  const engine::Vec3 origin = muzzle->position();
  const engine::Vec3 direction = muzzle->forward();
  engine::RaycastHit hit;
  const engine::Vec3 end = engine::Physics::Raycast(origin, direction, hit, weapon.LineLength)
                               ? hit.point
                               : origin + direction * weapon.LineLength;
  line->SetPositionCount(2);
  line->SetPosition(0, origin);
  line->SetPosition(1, end);
}

// Both parameters are taken by value: the coroutine outlives the Shoot callback, whose reference
// to the target may be gone after the first co_await.
engine::Task<> ESEnemyShooting::OnShoot(engine::Vec3 targetPosition, engine::Ref<CEnemyWeapon> weapon) {
  MConfig* config = _config.Get();
  CoreConfig* core = config ? config->Core() : nullptr;
  if (!core || !weapon) co_return;
  engine::Transform* spawned = corvane::Pool::Spawn(core->bulletPrefab, engine::Vec3(0.f), engine::math::Identity());
  if (!spawned) co_return;  // the pool said why
  engine::Ref<CEnemyBullet> bullet(spawned->gameObject().GetComponent<CEnemyBullet>());
  if (engine::Transform* muzzle = weapon->BulletSpawnPoint()) spawned->SetParent(muzzle, false);
  spawned->SetLocalPosition(engine::Vec3(0.f));
  // LookAt comes after the placing, because the direction depends on where the bullet stands.
  spawned->LookAt(targetPosition);

  // StartMove reaches the bullet only once CSEnemyBullets has registered it. A reused bullet is
  // registered at the end of this frame; a new instance made during this frame's update starts, and
  // registers, only at the end of the next one: so wait one frame, and then while nobody listens yet.
  co_await engine::NextFrame();
  for (int extra = 0; extra < MAX_EXTRA_FRAMES_FOR_REGISTRATION; ++extra) {
    CEnemyBullet* b = bullet.Get();
    if (!b || b->StartMove.SubscriberCount() > 0) break;
    co_await engine::NextFrame();
  }
  if (CEnemyBullet* b = bullet.Get()) b->StartMove.Execute({weapon, targetPosition});
  Sound::PlaySound(SoundTypes::Shoot);
}

}  // namespace game
