/*
 * Flies pooled bullets from a weapon's order until a hit, the end of their lifetime or a level
 * reload. Registration wires each bullet's StartMove and TriggerEnter; StartMove launches
 * MoveRoutine and keeps its handle in MoveDisposable. That handle also marks the bullet as flying,
 * so hits and reloads dispose it before they give the bullet back to the pool.
 */
#include "game/systems/cs_enemy_bullets.hpp"

#include <vector>

#include "engine/async/delay.hpp"
#include "engine/core/frame_stage.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/reactive/routine.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/modules/pool/pool.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_player.hpp"
#include "game/configs/core_config.hpp"

namespace game {

engine::Task<> CSEnemyBullets::OnSystemEnable() {
  _config = co_await corvane::Managers::ResolveAsync<MConfig>();
  MWorld* world = co_await corvane::Managers::ResolveAsync<MWorld>();
  if (!world) co_return;  // its lookup timed out, with its own error line
  engine::Ref<CSEnemyBullets> self(this);
  LifetimeDisposables.Add(world->LevelReloading.Subscribe([self] {
    if (CSEnemyBullets* system = self.Get()) system->DespawnFlyingBullets();
  }));
}

void CSEnemyBullets::DespawnFlyingBullets() {
  // A flying bullet hangs at the scene root, not under its level: it would fly on into the next round
  // and could hit the new hero where the old one stood. Bullets still on a muzzle went out with it.
  std::vector<engine::Ref<CEnemyBullet>> flying;
  // Gathered first and despawned afterwards, because despawning may change the set of components
  // being walked here.
  for (CEnemyBullet* bullet : AffectedComponents())
    if (!bullet->MoveDisposable.IsEmpty()) flying.emplace_back(bullet);
  for (const engine::Ref<CEnemyBullet>& ref : flying) {
    CEnemyBullet* bullet = ref.Get();
    if (!bullet) continue;
    bullet->MoveDisposable.Dispose();
    corvane::Pool::Despawn(*bullet);
  }
}

void CSEnemyBullets::OnComponentRegistered(CEnemyBullet& bullet) {
  MConfig* config = _config.Get();
  // Without a config the bullet keeps the LifeTime it already has.
  if (CoreConfig* core = config ? config->Core() : nullptr) bullet.LifeTime = core->bulletLifeTime;
  engine::Ref<CEnemyBullet> ref(&bullet);
  engine::Ref<CSEnemyBullets> self(this);
  bullet.LifetimeDisposables.Add(
      bullet.StartMove.Subscribe([self, ref](const std::pair<engine::Ref<CEnemyWeapon>, engine::Vec3>& order) {
        CSEnemyBullets* system = self.Get();
        CEnemyBullet* b = ref.Get();
        if (system && b) system->OnStartMove(*b, order.first, order.second);
      }));
  bullet.LifetimeDisposables.Add(bullet.TriggerEnter.Subscribe([self, ref](const engine::Ref<engine::Collider>& other) {
    CSEnemyBullets* system = self.Get();
    CEnemyBullet* b = ref.Get();
    engine::Collider* collider = other.Get();
    if (system && b && collider) system->OnTriggerEnterHandler(*b, *collider);
  }));
}

void CSEnemyBullets::OnStartMove(CEnemyBullet& bullet, const engine::Ref<CEnemyWeapon>& weapon,
                                 const engine::Vec3& targetPosition) {
  bullet.Weapon = weapon;
  engine::Ref<CEnemyBullet> ref(&bullet);
  engine::Ref<CSEnemyBullets> self(this);
  // This lambda is no coroutine itself; it hands on the task of MoveRoutine, which takes its
  // arguments by value and so does not depend on these captures.
  bullet.MoveDisposable = engine::Routine::Run([self, ref, targetPosition](engine::CancellationToken token) -> engine::Task<> {
    return MoveRoutine(self, ref, targetPosition, token);
  });
  // The bag ends the flight too, when the component is disabled before it lands.
  bullet.LifetimeDisposables.Add(engine::Disposable::FromAction([ref] {
    if (CEnemyBullet* b = ref.Get()) b->MoveDisposable.Dispose();
  }));
}

engine::Task<> CSEnemyBullets::MoveRoutine(engine::Ref<CSEnemyBullets> self, engine::Ref<CEnemyBullet> bullet,
                                           engine::Vec3 targetPosition, engine::CancellationToken token) {
  // The bullet stays on its muzzle until the end of the frame, and may be gone by then, hence the
  // lookup after the wait.
  co_await engine::Yield(engine::FrameStage::EndOfFrame, token);
  CEnemyBullet* b = bullet.Get();
  if (!b) co_return;
  engine::Transform& t = b->transform();
  t.SetParent(nullptr, true);
  t.LookAt(targetPosition);
  // Fixed once for the whole flight, so a hero who moves away is not followed.
  const engine::Vec3 direction = engine::math::SafeNormalize(targetPosition - t.position());
  float elapsed = 0.f;
  while (true) {
    b = bullet.Get();
    if (!b) co_return;
    // Checked before each step: with LifeTime 1 and frames of 0.25 the bullet makes four steps,
    // then despawns right after the fourth. At speed 8 that is 4 x 2 = 8 units. A LifeTime of 0
    // despawns it without a step.
    if (!(elapsed < b->LifeTime)) {
      corvane::Pool::Despawn(*b);
      co_return;
    }
    co_await engine::Yield(engine::FrameStage::EndOfFrame, token);
    // Everything is looked up again after the wait, since the bullet, the system or the config may
    // have gone meanwhile. Speed is read anew too, so a changed bulletSpeed affects bullets in
    // flight.
    b = bullet.Get();
    CSEnemyBullets* system = self.Get();
    MConfig* config = system ? system->_config.Get() : nullptr;
    CoreConfig* core = config ? config->Core() : nullptr;
    if (!b || !core) co_return;
    const float dt = engine::Time::deltaTime();
    elapsed += dt;
    b->transform().SetPosition(b->transform().position() + direction * core->bulletSpeed * dt);
  }
}

void CSEnemyBullets::OnTriggerEnterHandler(CEnemyBullet& bullet, engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  CPlayer* player = other.gameObject().GetComponentInParent<CPlayer>(true);
  // A hero already dead does not use up the bullet, which flies on.
  if (!player || player->IsDied.Value()) return;
  player->DieByShoot.Execute({bullet.Weapon, engine::Ref<engine::Collider>(&other)});
  // Ends the routine before the bullet is pooled; otherwise it would go on moving the bullet and
  // despawn it again when its time ran out.
  bullet.MoveDisposable.Dispose();
  corvane::Pool::Despawn(bullet);
}

}  // namespace game
