#pragma once
// The hero's aim, its perch jumps, its grabs and its death.
//
// Every frame the aim target moves 10 m ahead of the camera; while the hero's input is free the hero
// turns with the camera and a sphere cast from the screen centre finds what the aim is on: that
// renderer is outlined, the HUD markers say whether it is an enemy or another perch, and the hit is
// kept for the shot. During a drag the aim assist locks the camera onto a perch or a living enemy the
// aim passes over; a fast drag or distance breaks the lock, the end of the drag fires the shot. When
// the rope reaches a perch the hero jumps there; when its tip reaches an enemy the enemy dies and is
// pulled to the hero's perch, then left hanging from it on a springy web. A bullet makes the hero limp
// and loses the round.
//
// Everything set up for a hero is bound to its stay in the system; the grab's pull and its carrier
// belong to the grabbed enemy and end with it (a level cleared mid-grab takes them along).

#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/components/c_player_input_handler.hpp"

namespace game {

class CCharacterRagdoll;
class CEnemy;
class MCamera;
class MConfig;
class MGame;
class MWorld;
class UIWGameplay;

class ESPlayerControl final : public corvane::OnEntitySystem {
  ENGINE_OBJECT(ESPlayerControl, corvane::OnEntitySystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CPlayerControl, CPlayerInputHandler)

 public:
  static constexpr float AIM_TARGET_DISTANCE = 10.f;
  static constexpr float OUTLINE_TWEEN_DURATION = 0.2f;
  static constexpr float ENEMY_OUTLINE = 2.f;
  static constexpr float PLACEMENT_OUTLINE = 0.15f;
  static constexpr float START_PLACEMENT_CAST_RADIUS = 0.2f;
  static constexpr float START_PLACEMENT_CAST_LENGTH = 1.f;
  static constexpr float DOT_Z_DAMP_TIME = 0.1f;
  static constexpr float GRAB_DELAY = 0.1f;
  static constexpr float SHOT_IMPULSE = 250.f;

  engine::Task<> OnSystemEnable() override;
  void OnEntityRegistered(corvane::Entity& entity) override;
  void OnSystemUpdate() override;

  // The sphere cast from the camera through the middle of the screen against perches and enemies: the
  // nearest hit, or an empty record whose point lies hookMaxLength along the ray.
  engine::RaycastHit ScreenCenterAimCast() const;

 private:
  void AimUpdate(corvane::Entity& entity, CPlayerControl& control);
  void OnBeginDrag(CPlayerControl& control);
  void OnDrag(CPlayerControl& control);
  void OnEndDrag(CPlayerControl& control);
  void BreakAimLock(CPlayerControl& control);
  void Outline(engine::Renderer& renderer, float value);
  void OnPlacementHooked(corvane::Entity& entity, VuvovuVavPlacement& placement);
  void Land(corvane::Entity& entity, VuvovuVavPlacement& placement);
  void OnEnemyHooked(corvane::Entity& entity, const engine::RaycastHit& hit);
  void GrabEnemy(corvane::Entity& entity, CEnemy& enemy);
  // Hangs a random bone of the dead enemy from `grapplePoint` on a spring and draws the web to it.
  void HangOnWeb(CCharacterRagdoll& ragdoll, const engine::Vec3& grapplePoint);
  void OnDieByShoot(corvane::Entity& entity, const CPlayer::ShotBy& shot);

  engine::Ref<MConfig> _config;
  engine::Ref<MGame> _game;
  engine::Ref<MCamera> _camera;
  engine::Ref<MWorld> _world;
  engine::Ref<UIWGameplay> _gameplay;
};

}  // namespace game
