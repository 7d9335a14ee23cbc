/*
 * Turns drag input into aiming, rope jumps and enemy grabs, and handles the hero's death by a
 * shot. While input is open, AimUpdate casts from the screen centre each frame and keeps the
 * result in LastHit; releasing the drag passes that hit to ShootHit. Hooks reported by the
 * shooting component then start one of two timed chains: a jump to a placement that ends in Land,
 * or the killing, pulling and hanging of an enemy. IsBlockInput is the gate they share: aiming and
 * drag handling stop while it is true, and the end of a jump or grab clears it.
 */
#include "game/systems/es_player_control.hpp"

#include <memory>
#include <string>

#include "engine/async/operation_canceled_error.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/fixed_joint.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/spring_joint.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reactive/frame_stream.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/reactive/timer.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/tween/tween.hpp"
#include "framework/core/extensions/ienumerable_extension.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/app_managers/sound.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_view.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/components/c_player_view.hpp"
#include "game/level/physics_layers.hpp"
#include "game/rope/grappling_rope.hpp"
#include "game/ui/uiw_gameplay.hpp"

namespace game {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

namespace {

// The renderer of the object or of its nearest parent that has one.
engine::Renderer* RendererInParents(engine::SceneObject& object) {
  for (engine::SceneObject* o = &object; o; o = o->parent())
    if (auto* r = o->GetComponentDerived<engine::Renderer>()) return r;
  return nullptr;
}

// Both flags are written together, so setting one marker clears the other. Without a window or
// animator the call does nothing.
void SetMarkers(UIWGameplay* window, bool hitEnemy, bool hitPlacement) {
  engine::Animator* aim = window ? window->AimAnimator() : nullptr;
  if (!aim) return;
  aim->SetBool("HitEnemy", hitEnemy);
  aim->SetBool("HitPlacement", hitPlacement);
}

}  // namespace

engine::Task<> ESPlayerControl::OnSystemEnable() {
  _config = engine::Ref<MConfig>(co_await corvane::Managers::ResolveAsync<MConfig>());
  _game = engine::Ref<MGame>(co_await corvane::Managers::ResolveAsync<MGame>());
  _camera = engine::Ref<MCamera>(co_await corvane::Managers::ResolveAsync<MCamera>());
  _world = engine::Ref<MWorld>(co_await corvane::Managers::ResolveAsync<MWorld>());
}

// Sweeps a sphere instead of a thin ray, so a target slightly off centre still counts, and tests
// just the placement and enemy layers. Callers recognise a miss by the empty transform; its point
// then lies hookMaxLength along the ray, so a shot into the air still has an end. Without a camera
// or config the hit comes back blank.
engine::RaycastHit ESPlayerControl::ScreenCenterAimCast() const {
  engine::RaycastHit hit;
  const MCamera* camera = _camera.Get();
  const engine::Camera* main = camera ? camera->MainCamera() : nullptr;
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  if (!main || !core) return hit;
  // On a 1920 by 1080 screen the ray passes through (960, 540).
  const engine::Ray ray = main->ScreenPointToRay(
      Vec3(static_cast<float>(engine::Screen::width()) * 0.5f, static_cast<float>(engine::Screen::height()) * 0.5f, 0.f));
  constexpr std::uint32_t mask =
      engine::LayerMask::Bit(layers::kPlacement) | engine::LayerMask::Bit(layers::kEnemy);
  if (engine::Physics::SphereCast(ray, core->aimSphereCastRadius, hit, core->hookMaxLength, mask)) return hit;
  hit = engine::RaycastHit{};
  hit.point = ray.origin + ray.direction * core->hookMaxLength;
  return hit;
}

void ESPlayerControl::OnEntityRegistered(corvane::Entity& entity) {
  auto* control = entity.EComponent<CPlayerControl>();
  auto* input = entity.EComponent<CPlayerInputHandler>();
  if (!control || !input) return;
  engine::Ref<corvane::Entity> hero(&entity);
  engine::Ref<CPlayerControl> c(control);
  // The drag coordinates are ignored in all three handlers: the aim comes from the screen centre,
  // and drag movement is read from the camera's InputDelta.
  AddToEntityDisposable(entity, input->OnBeginDrag.Subscribe([this, c](const engine::Vec2&) {
    if (CPlayerControl* live = c.Get()) OnBeginDrag(*live);
  }));
  AddToEntityDisposable(entity, input->OnDrag.Subscribe([this, c](const engine::Vec2&) {
    if (CPlayerControl* live = c.Get()) OnDrag(*live);
  }));
  AddToEntityDisposable(entity, input->OnEndDrag.Subscribe([this, c](const engine::Vec2&) {
    if (CPlayerControl* live = c.Get()) OnEndDrag(*live);
  }));
  if (auto* shooting = entity.EComponent<CPlayerShooting>()) {
    AddToEntityDisposable(entity, shooting->OnPlacementHooked.Subscribe([this, hero](const engine::Ref<VuvovuVavPlacement>& p) {
      if (corvane::Entity* live = hero.Get(); live && p) OnPlacementHooked(*live, *p.Get());
    }));
    AddToEntityDisposable(entity, shooting->OnEnemyHooked.Subscribe([this, hero](const engine::RaycastHit& hit) {
      if (corvane::Entity* live = hero.Get()) OnEnemyHooked(*live, hit);
    }));
  }
  if (auto* player = entity.EComponent<CPlayer>())
    AddToEntityDisposable(entity, player->DieByShoot.Subscribe([this, hero](const CPlayer::ShotBy& shot) {
      if (corvane::Entity* live = hero.Get()) OnDieByShoot(*live, shot);
    }));
  AddToEntityDisposable(entity, control->IsBlockInput.Subscribe([this](const bool& blocked) {
    if (MCamera* camera = _camera.Get()) camera->SetIsBlockControl(!blocked);
  }));
  // The jump movement stored in the component ends with the hero's stay too.
  AddToEntityDisposable(entity, engine::Disposable::FromAction([c] {
    if (CPlayerControl* live = c.Get()) live->HookMoveDisposable.Dispose();
  }));

  engine::RaycastHit below;
  const engine::Transform& t = entity.transform();
  // Casts along the hero's own down direction to find the perch it starts on. Aiming needs
  // CurrentPlacement to tell that perch from possible targets, and GrabEnemy pulls enemies towards
  // it.
  if (engine::Physics::SphereCast(t.position(), START_PLACEMENT_CAST_RADIUS, -t.up(), below, START_PLACEMENT_CAST_LENGTH,
                                  engine::LayerMask::Bit(layers::kPlacement)) &&
      below.transform) {
    control->CurrentPlacement =
        engine::Ref<VuvovuVavPlacement>(below.transform->gameObject().GetComponent<VuvovuVavPlacement>());
  }
  if (!control->CurrentPlacement) LogError("Start placement not found!");
}

void ESPlayerControl::OnSystemUpdate() {
  for (corvane::Entity* entity : AffectedEntities())
    if (auto* control = entity->EComponent<CPlayerControl>()) AimUpdate(*entity, *control);
}

// Fades the outline from its present value to the given one. The lambdas hold a bare material
// pointer, so the link to the renderer matters: it ends the tween together with the object that
// owns the material.
void ESPlayerControl::Outline(engine::Renderer& renderer, float value) {
  engine::Material* material = renderer.material().get();
  engine::Tween::To([material] { return material->GetFloat("_Outline"); },
                    [material](float v) { material->SetFloat("_Outline", v); }, value, OUTLINE_TWEEN_DURATION)
      .SetLink(renderer);
}

void ESPlayerControl::AimUpdate(corvane::Entity& entity, CPlayerControl& control) {
  MCamera* camera = _camera.Get();
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  engine::Transform* camT = camera ? camera->CamT() : nullptr;
  if (!camT || !core) return;
  // Runs before the input check, so the aim object keeps following the camera while a jump or grab
  // blocks input.
  if (engine::Transform* aim = control.AimObjT()) aim->SetPosition(camT->position() + camT->forward() * AIM_TARGET_DISTANCE);
  if (control.IsBlockInput.Value()) return;

  auto* view = entity.EComponent<CPlayerView>();
  if (view) {
    if (engine::Animator* animator = view->Animator())
      animator->SetFloat("DotZ", camera->InputDotZ(), DOT_Z_DAMP_TIME, engine::Time::deltaTime());
    Vec3 facing = math::EulerAngles(math::LookRotation(camT->forward()));
    // Pitch is dropped so that the body does not lean when the camera looks up or down.
    facing.x = 0.f;
    engine::Transform& t = view->transform();
    // Each frame covers a share of the remaining angle: with a rotationSpeed of 10 and a frame of
    // 0.02 s that is 20 percent, so the turn slows as it nears the camera's heading.
    t.SetRotation(math::Slerp(t.rotation(), math::Euler(facing), engine::Time::deltaTime() * core->rotationSpeed));
  }

  // The window lives as long as the UI: found once, not looked up every frame (nor at quit, when the
  // registries are gone).
  UIWGameplay* window = _gameplay.Get();
  if (!window) {
    window = corvane::UIM::ResolveUIEntity<UIWGameplay>();
    _gameplay = engine::Ref<UIWGameplay>(window);
  }
  const engine::RaycastHit hit = ScreenCenterAimCast();
  if (!hit.transform) {
    control.LastHit = hit;
    // The old outline must be faded before the Ref is reset, or nothing would remember which
    // renderer to darken.
    if (engine::Renderer* old = control.AimHitObjRenderer.Get()) Outline(*old, 0.f);
    control.AimHitObjRenderer.Reset();
    SetMarkers(window, false, false);
    return;
  }

  control.LastHit = hit;
  engine::SceneObject& target = hit.transform->gameObject();
  engine::Renderer* renderer = RendererInParents(target);
  bool dead = false;
  // When neither the hit object nor its parents carry a renderer, an enemy further up the
  // hierarchy supplies its mesh through its view.
  if (!renderer)
    if (CEnemy* enemy = target.GetComponentInParent<CEnemy>()) {
      if (auto* enemyView = enemy->gameObject().GetComponent<CEnemyView>()) renderer = enemyView->MeshRenderer();
      dead = enemy->IsDie.Value();
    }
  // Only a change of target touches the stored renderer: the old one fades out before the new one
  // takes its place. The new value may be null.
  if (renderer != control.AimHitObjRenderer.Get()) {
    if (engine::Renderer* old = control.AimHitObjRenderer.Get()) Outline(*old, 0.f);
    control.AimHitObjRenderer = engine::Ref<engine::Renderer>(renderer);
  }
  engine::Renderer* current = control.AimHitObjRenderer.Get();
  if (control.IsActiveAim.Value() && current)
    Outline(*current, current->gameObject().CompareTag("Enemy") ? ENEMY_OUTLINE : PLACEMENT_OUTLINE);
  if (current && current->gameObject().CompareTag("Enemy")) {
    if (!dead) SetMarkers(window, control.IsActiveAim.Value(), false);
  } else if (current && current->gameObject().CompareTag("Placement")) {
    const VuvovuVavPlacement* standing = control.CurrentPlacement.Get();
    if (!standing || current != standing->Renderer()) SetMarkers(window, false, control.IsActiveAim.Value());
  }
  // The lock also ends by distance, and the limit itself counts: with distForBreakAimLock at 30 a
  // target at 29.9 keeps it and one at 30 breaks it.
  if (control.IsAimLock.Value())
    if (engine::Transform* locked = control.LastAimLockObject.Get();
        locked && glm::length(entity.transform().position() - locked->position()) >= core->distForBreakAimLock)
      BreakAimLock(control);
}

void ESPlayerControl::OnBeginDrag(CPlayerControl& control) { control.IsActiveAim = true; }

// Aim assist. While locked, no new target is sought and a drag can only break the lock. Otherwise
// the object under the screen centre may give a candidate, either a living enemy or a placement
// other than the one stood on, and the camera is told to look at its assist point.
void ESPlayerControl::OnDrag(CPlayerControl& control) {
  if (control.IsBlockInput.Value()) return;
  MCamera* camera = _camera.Get();
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  if (!camera || !core) return;
  if (control.IsAimLock.Value()) {
    // The threshold is exclusive: with a value of 5, a delta of (3, 4) has length 5 and keeps the
    // lock, while (4, 4), about 5.7, breaks it.
    if (glm::length(camera->InputDelta()) > core->dragMagnitudeForBreakAimLock) BreakAimLock(control);
    return;
  }
  const engine::RaycastHit hit = ScreenCenterAimCast();
  engine::Transform* candidate = nullptr;
  if (engine::Transform* t = hit.transform.Get()) {
    engine::SceneObject& target = t->gameObject();
    if (target.CompareTag("Enemy")) {
      if (CEnemy* enemy = target.GetComponentInParent<CEnemy>(); enemy && !enemy->IsDie.Value())
        candidate = enemy->GetAssistAimLock();
    } else if (target.CompareTag("Placement")) {
      const VuvovuVavPlacement* standing = control.CurrentPlacement.Get();
      // The hero's own perch is no candidate. While CurrentPlacement is empty, no placement is.
      if (standing && t != &standing->transform())
        if (auto* perch = target.GetComponent<VuvovuVavPlacement>()) candidate = perch->GetAssistAimLock();
    }
  }
  // A candidate equal to LastAimLockObject is passed over. After BreakAimLock, which leaves that
  // field set, the same target therefore cannot grab the aim straight back; the aim must first
  // reach another candidate or leave them all, which clears the field below.
  if (candidate && candidate != control.LastAimLockObject.Get()) {
    control.IsAimLock = true;
    control.LastAimLockObject = engine::Ref<engine::Transform>(candidate);
    camera->SetLookAtObject(candidate);
  } else if (!candidate && (control.LastAimLockObject || camera->LookAtObject())) {
    control.LastAimLockObject.Reset();
    camera->SetLookAtObject(nullptr);
  }
}

// Ends the lock but keeps LastAimLockObject, which OnDrag compares with the next candidate.
void ESPlayerControl::BreakAimLock(CPlayerControl& control) {
  control.IsAimLock = false;
  if (MCamera* camera = _camera.Get()) {
    camera->ForceChangeInputPrevPos();
    camera->SetLookAtObject(nullptr);
  }
}

void ESPlayerControl::OnEndDrag(CPlayerControl& control) {
  // Shoots at the hit AimUpdate stored last instead of casting anew. It may be a miss, with an
  // empty transform and a point at full range.
  control.ShootHit.Execute(control.LastHit);
  control.IsActiveAim = false;
  control.LastAimLockObject.Reset();
  if (MCamera* camera = _camera.Get()) camera->SetLookAtObject(nullptr);
}

// Runs the jump in three stages: animation and rope effect now, movement after delayForJump, Land
// another jumpDuration later. With 0.3 s and 0.5 s the hero lands 0.8 s after the hook. The timed
// stages hold hero and perch as Refs and check them again, as either may vanish in between.
void ESPlayerControl::OnPlacementHooked(corvane::Entity& entity, VuvovuVavPlacement& placement) {
  if (auto* view = entity.EComponent<CPlayerView>())
    if (engine::Animator* animator = view->Animator()) {
      // Weight 0 keeps animator layer 1 from blending over the jump animation.
      animator->SetLayerWeight(1, 0.f);
      animator->SetTrigger(placement.climbType() == ClimbType::Top ? "TopJump" : "BottomJump");
    }
  auto* shooting = entity.EComponent<CPlayerShooting>();
  if (GrapplingRope* rope = shooting ? shooting->CurrentRope.Get() : nullptr) rope->HitFx(placement.transform().position());
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  if (!core) return;
  engine::Ref<corvane::Entity> hero(&entity);
  engine::Ref<VuvovuVavPlacement> perch(&placement);
  AddToEntityDisposable(entity, engine::Timer::After(core->delayForJump, [this, hero, perch] {
    corvane::Entity* live = hero.Get();
    VuvovuVavPlacement* target = perch.Get();
    const CoreConfig* core = _config ? _config->Core() : nullptr;
    auto* control = live ? live->EComponent<CPlayerControl>() : nullptr;
    if (!control || !core) return;
    if (!target) {
      // The perch went (its level was cleared meanwhile): no jump, the hero may aim again.
      control->IsBlockInput = false;
      return;
    }
    const Vec3 goal = target->GetDefaultVuvovuvavPosition();
    // The speed makes the trip last jumpDuration whatever its length: 12 metres in 0.6 s gives 20
    // metres per second.
    const float speed = glm::length(goal - live->transform().position()) / core->jumpDuration;
    Sound::PlaySound(SoundTypes::Jump);
    AddToEntityDisposable(*live, engine::Timer::After(core->jumpDuration, [this, hero, perch] {
      if (corvane::Entity* landed = hero.Get(); landed && perch) Land(*landed, *perch.Get());
    }));
    engine::Ref<engine::Transform> moved(&live->transform());
    // Kept in the component, not just among the entity's disposables, so that Land can stop it.
    // MoveTowards does not pass the goal, so frames after arrival leave the hero in place.
    control->HookMoveDisposable = engine::FrameStream::EveryUpdate([moved, goal, speed] {
      if (engine::Transform* t = moved.Get())
        t->SetPosition(math::MoveTowards(t->position(), goal, engine::Time::deltaTime() * speed));
    });
    // Set at take-off, not at landing, so from here on the target counts as the hero's own perch.
    control->CurrentPlacement = perch;
  }));
}

// Ends the jump: stops the movement, resets the rope, then returns input, either at once or after
// the hero has turned to the perch's default rotation.
void ESPlayerControl::Land(corvane::Entity& entity, VuvovuVavPlacement& placement) {
  auto* control = entity.EComponent<CPlayerControl>();
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  if (!control || !core) return;
  // Until this is disposed, the per-frame movement goes on writing the hero's position.
  control->HookMoveDisposable.Dispose();
  if (auto* shooting = entity.EComponent<CPlayerShooting>()) {
    if (GrapplingRope* rope = shooting->CurrentRope.Get()) rope->ResetRope();
    shooting->CurrentRope.Reset();
  }
  if (!core->rotateAfterJump) {
    control->IsBlockInput = false;
    return;
  }
  const float duration = core->playerAndCamRotateDurationAfterJump;
  const Vec3 angles = placement.GetDefaultVuvovuvavRotation();
  engine::Ref<engine::Transform> turned(&entity.transform());
  engine::Ref<CPlayerControl> c(control);
  const Quat from = entity.transform().rotation();
  const Quat to = math::Euler(angles);
  auto elapsed = std::make_shared<float>(0.f);
  // Returning true asks for another step, false ends the routine. With a duration of 0.5 s, t is
  // 0.5 after 0.25 s; a zero duration gives t = 1 in the first step and avoids the division.
  // Unscaled time keeps the turn going at its own pace when game time is slowed. Input returns
  // only once t reaches 1.
  AddToEntityDisposable(entity, engine::Routine::Start([turned, c, from, to, duration, elapsed] {
    *elapsed += engine::Time::unscaledDeltaTime();
    const float t = duration > 0.f ? math::Clamp01(*elapsed / duration) : 1.f;
    if (engine::Transform* tr = turned.Get()) tr->SetRotation(math::Slerp(from, to, t));
    if (t < 1.f) return true;
    if (CPlayerControl* live = c.Get()) live->IsBlockInput = false;
    return false;
  }));
  // The camera gets the same pitch and yaw over the same duration, so that it turns along with the
  // hero.
  if (MCamera* camera = _camera.Get()) camera->LerpOrbitAngles({angles.x, angles.y}, duration);
}

// Kills the hooked enemy at once and starts the pull GRAB_DELAY later. A hit without an enemy or
// ragdoll, or an enemy whose ragdoll is already on, just gives input back.
void ESPlayerControl::OnEnemyHooked(corvane::Entity& entity, const engine::RaycastHit& hit) {
  auto* control = entity.EComponent<CPlayerControl>();
  if (!control) return;
  engine::Transform* target = hit.transform.Get();
  CEnemy* enemy = target ? target->gameObject().GetComponentInParent<CEnemy>() : nullptr;
  CCharacterRagdoll* ragdoll = enemy ? enemy->Ragdoll() : nullptr;
  if (!enemy || !ragdoll || ragdoll->RagdollIsEnabled.Value()) {
    control->IsBlockInput = false;
    return;
  }
  enemy->Die.Execute();
  engine::Ref<corvane::Entity> hero(&entity);
  engine::Ref<CEnemy> grabbed(enemy);
  AddToEntityDisposable(entity, engine::Timer::After(GRAB_DELAY, [this, hero, grabbed] {
    corvane::Entity* live = hero.Get();
    if (!live) return;
    if (CEnemy* e = grabbed.Get()) {
      GrabEnemy(*live, *e);
    } else if (auto* c = live->EComponent<CPlayerControl>()) {
      // The enemy vanished during the delay, so no pull will come to release the input; it is
      // released here.
      c->IsBlockInput = false;
    }
  }));
}

// Drags the ragdoll through physics: a helper body is joined to the head and tweened to the
// grapple point, and the rest of the body trails behind. The entity must have a CPlayerControl,
// which OnEnemyHooked has checked.
void ESPlayerControl::GrabEnemy(corvane::Entity& entity, CEnemy& enemy) {
  CPlayerControl& control = *entity.EComponent<CPlayerControl>();
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  CCharacterRagdoll* ragdoll = enemy.Ragdoll();
  engine::Rigidbody* head = ragdoll ? ragdoll->Head() : nullptr;
  if (!core || !head) {
    control.IsBlockInput = false;
    return;
  }
  // Without a perch (a level the checks would refuse) the enemy hangs half a metre below the hero.
  const VuvovuVavPlacement* perch = control.CurrentPlacement.Get();
  const Vec3 headAt = head->transform().position();
  const Vec3 grapplePoint =
      perch ? perch->GetClosestPoint(headAt) : entity.transform().position() - Vec3(0.f, 0.5f, 0.f);
  auto* shooting = entity.EComponent<CPlayerShooting>();
  if (GrapplingRope* rope = shooting ? shooting->CurrentRope.Get() : nullptr) rope->HitFx(grapplePoint);

  engine::SceneObject& carrier = engine::Engine::Current().CreateObject("GrabCarrier");
  // The carrier has to stand at the head before the joint is made, since a fixed joint holds the
  // two bodies in the pose they have when connected.
  carrier.transform().SetPosition(headAt);
  auto& body = carrier.AddComponent<engine::Rigidbody>();
  // A kinematic body follows only the tween, so the weight of the ragdoll cannot hold it back.
  body.SetIsKinematic(true);
  body.SetUseGravity(false);
  carrier.AddComponent<engine::FixedJoint>().SetConnectedBody(head);
  if (GrapplingRope* rope = shooting ? shooting->CurrentRope.Get() : nullptr)
    rope->InitRope(&head->transform(), grapplePoint, false);

  engine::Ref<engine::Rigidbody> carried(&body);
  engine::Tween pull = engine::Tween::To(
      [carried] { return carried ? carried->position() : Vec3(0.f); },
      [carried](Vec3 p) {
        if (engine::Rigidbody* b = carried.Get()) b->MovePosition(p);
      },
      grapplePoint, core->grapEnemyDuration);
  // The pull belongs to the grabbed enemy: a level cleared mid-grab takes the pull and its carrier along.
  pull.SetLink(enemy.gameObject());
  engine::Ref<corvane::Entity> hero(&entity);
  engine::Ref<CEnemy> grabbed(&enemy);
  engine::Ref<engine::SceneObject> carrierRef(&carrier);
  // The lambda captures nothing and takes all it needs as parameters. A coroutine copies its
  // parameters into its own frame, whereas captures would stay in this temporary lambda object,
  // which is gone after the statement while the pull is still being awaited.
  [](engine::Ref<ESPlayerControl> system, engine::Tween pull, engine::Ref<corvane::Entity> hero, engine::Ref<CEnemy> grabbed,
     engine::Ref<engine::SceneObject> carrierRef, Vec3 grapplePoint) -> engine::Task<> {
    bool completed = true;
    // A cancelled pull arrives as an exception. Catching it lets the clean-up below run in both
    // cases; only the hanging on the web is skipped.
    try {
      co_await pull.AwaitCompletion();
    } catch (const engine::OperationCanceledError&) {
      completed = false;
    }
    // Comes before the check of the hero, so the carrier goes even when the hero has left
    // meanwhile.
    if (engine::SceneObject* c = carrierRef.Get()) engine::Engine::Destroy(*c);
    corvane::Entity* live = hero.Get();
    if (!live) co_return;
    auto* control = live->EComponent<CPlayerControl>();
    if (auto* view = live->EComponent<CPlayerView>())
      if (engine::Animator* animator = view->Animator()) animator->SetLayerWeight(1, 0.f);
    if (control) control->IsBlockInput = false;
    if (auto* shooting = live->EComponent<CPlayerShooting>()) {
      shooting->ShootDisposable.Dispose();
      if (GrapplingRope* rope = shooting->CurrentRope.Get()) rope->ResetRope();
      shooting->CurrentRope.Reset();
    }
    CEnemy* enemy = grabbed.Get();
    CCharacterRagdoll* ragdoll = enemy ? enemy->Ragdoll() : nullptr;
    ESPlayerControl* self = system.Get();
    // HangOnWeb picks a random body, so the list must not be empty.
    if (!completed || !self || !ragdoll || ragdoll->Rigidbodies().empty()) co_return;
    self->HangOnWeb(*ragdoll, grapplePoint);
  }(engine::Ref<ESPlayerControl>(this), pull, hero, grabbed, carrierRef, grapplePoint).Forget();
}

// Hangs the enemy by one randomly chosen ragdoll body, so the hanging pose varies. The spring
// alone holds it; the rope added afterwards is the visible thread, and without a prefab the enemy
// hangs with no thread.
void ESPlayerControl::HangOnWeb(CCharacterRagdoll& ragdoll, const Vec3& grapplePoint) {
  const CoreConfig* core = _config ? _config->Core() : nullptr;
  if (!core) return;
  engine::Rigidbody* body = corvane::IEnumerableExtension::GetRandomElement(ragdoll.Rigidbodies()).Get();
  if (!body) return;
  auto& spring = body->gameObject().AddComponent<engine::SpringJoint>();
  // Automatic configuration is switched off so that the grapple point set next is the anchor in
  // force.
  spring.SetAutoConfigureConnectedAnchor(false);
  spring.SetConnectedAnchor(grapplePoint);
  spring.SetMinDistance(core->springMinDist);
  spring.SetMaxDistance(core->springMaxDist);
  spring.SetSpring(core->springForce);
  spring.SetDamper(core->springDamper);
  spring.SetMassScale(core->springMassScale);
  if (!core->grapplingRopePrefab) return;
  MWorld* world = _world.Get();
  LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  // As a child of the current level the web disappears with it; with no level it gets no parent.
  engine::SceneObject& web = engine::Instantiate(*core->grapplingRopePrefab, level ? &level->transform() : nullptr);
  if (auto* rope = web.GetComponent<GrapplingRope>()) rope->InitRope(&body->transform(), grapplePoint, true);
}

// Turns the hero into a ragdoll, pushes it away from the gun and reports the loss. The animator is
// disabled before the ragdoll is enabled, as it would otherwise keep posing the bones that physics
// should move.
void ESPlayerControl::OnDieByShoot(corvane::Entity& entity, const CPlayer::ShotBy& shot) {
  auto* player = entity.EComponent<CPlayer>();
  auto* control = entity.EComponent<CPlayerControl>();
  if (!player) return;
  player->IsDied = true;
  if (auto* view = entity.EComponent<CPlayerView>())
    if (engine::Animator* animator = view->Animator()) animator->SetEnabled(false);
  CCharacterRagdoll* ragdoll = player->Ragdoll.Get();
  if (ragdoll) ragdoll->RagdollIsEnabled = true;
  if (control) control->IsBlockInput = true;

  engine::Collider* collider = shot.second.Get();
  // The push goes to the body of the collider that was hit, or to the head if that collider has
  // none.
  engine::Rigidbody* pushed = collider ? collider->gameObject().GetComponent<engine::Rigidbody>() : nullptr;
  if (!pushed && ragdoll) pushed = ragdoll->Head();
  // A shot from no gun (it went with its level) has no direction to push along.
  if (CEnemyWeapon* weapon = shot.first.Get(); weapon && pushed)
    pushed->AddForce(math::SafeNormalize(entity.transform().position() - weapon->transform().position()) * SHOT_IMPULSE,
                     engine::ForceMode::Impulse);
  // Announced last, so that listeners find IsDied set, the ragdoll on and the input blocked.
  player->Die.Execute();
  if (MGame* game = _game.Get()) game->LoseConditionReached.Execute();
}

}  // namespace game
