#pragma once
// The hero's aiming and jumping state. ESPlayerControl drives it: the per-frame aim moves AimObjT and
// fills LastHit, the aim assist locks the camera onto a perch or an enemy, the end of a drag fires
// ShootHit, and the rope's arrival makes the hero jump to CurrentPlacement or grab an enemy.

#include <vector>

#include "engine/animation/aim_constraint.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/reactive/observable_value.hpp"
#include "engine/render/renderer.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "game/level/vuvovu_vav_placement.hpp"

namespace game {

class CPlayerControl final : public corvane::EntityComponent<CPlayerControl> {
  ENGINE_OBJECT(CPlayerControl, corvane::EntityComponent<CPlayerControl>)

 public:
  // Where the rig's aim constraints point; moved 10 m ahead of the camera every frame.
  engine::Transform* AimObjT() const { return _aimObjT.Get(); }
  void SetAimObjT(engine::Transform* t) { _aimObjT = engine::Ref<engine::Transform>(t); }
  const std::vector<engine::Ref<engine::AimConstraint>>& MultiAim() const { return _multiAim; }

  // True while a shot, a jump, a grab or the death is under way: drags and the aim (but for AimObjT)
  // do nothing, and a new shot is refused.
  engine::ObservableValue<bool> IsBlockInput{false};
  // True between the start and the end of a drag.
  engine::ObservableValue<bool> IsActiveAim{false};
  // True while the aim assist holds a target.
  engine::ObservableValue<bool> IsAimLock{false};
  engine::Ref<engine::Transform> LastAimLockObject;
  // The last per-frame aim: what the shot is fired at. A miss carries only the far point.
  engine::RaycastHit LastHit;
  // The perch the hero clings to, or is jumping to.
  engine::Ref<VuvovuVavPlacement> CurrentPlacement;
  // The renderer under the aim (outlined), or none.
  engine::Ref<engine::Renderer> AimHitObjRenderer;
  // Fires at the end of every drag with LastHit.
  engine::CommandStream<engine::RaycastHit> ShootHit;
  // The running jump movement; empty when none.
  engine::Disposable HookMoveDisposable;

  void VisitFields(engine::FieldVisitor& v) override;

 private:
  std::vector<engine::Ref<engine::AimConstraint>> _multiAim;
  engine::Ref<engine::Transform> _aimObjT;
};

}  // namespace game
