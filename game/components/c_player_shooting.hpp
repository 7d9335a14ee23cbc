#pragma once
// The hero's rope: where it leaves from, the shot under way (its rope, its flying tip and the flight's
// subscription), and the two arrivals ESPlayerControl handles: a perch reached, an enemy reached.

#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/disposable.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "game/level/vuvovu_vav_placement.hpp"

namespace game {

class GrapplingRope;
class Sucker;

class CPlayerShooting final : public corvane::EntityComponent<CPlayerShooting> {
  ENGINE_OBJECT(CPlayerShooting, corvane::EntityComponent<CPlayerShooting>)

 public:
  engine::Transform* FirePoint() const { return _firePoint.Get(); }
  void SetFirePoint(engine::Transform* t) { _firePoint = engine::Ref<engine::Transform>(t); }

  // The running tip flight; empty when none.
  engine::Disposable ShootDisposable;
  // The tip in flight, or none.
  engine::Ref<game::Sucker> Sucker;
  // The rope of the current shot, or none.
  engine::Ref<GrapplingRope> CurrentRope;
  engine::CommandStream<engine::Ref<VuvovuVavPlacement>> OnPlacementHooked;
  engine::CommandStream<engine::RaycastHit> OnEnemyHooked;

  void VisitFields(engine::FieldVisitor& v) override;

 private:
  engine::Ref<engine::Transform> _firePoint;
};

}  // namespace game
