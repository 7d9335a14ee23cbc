#pragma once
// A perch point of a level: where the hero clings, what the aim locks onto, where grabbed enemies hang.
// Its scene object carries the tag "Placement", lies in the layer "Placement", and holds the collider
// the aim hits.

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "game/level/climb_type.hpp"

namespace game {

class VuvovuVavPlacement final : public engine::Behaviour {
  ENGINE_OBJECT(VuvovuVavPlacement, engine::Behaviour)

 public:
  ClimbType climbType() const { return climbType_; }
  void SetClimbType(ClimbType type) { climbType_ = type; }
  // Where the hero stands on this perch; always a child of the perch's hierarchy.
  engine::Transform* defaultVuvovuvavTransform() const { return defaultVuvovuvavTransform_.Get(); }
  void SetDefaultVuvovuvavTransform(engine::Transform* t) { defaultVuvovuvavTransform_ = engine::Ref<engine::Transform>(t); }
  // Highlighted while the aim is on the perch.
  engine::Renderer* Renderer() const { return renderer_.Get(); }
  void SetRenderer(engine::Renderer* r) { renderer_ = engine::Ref<engine::Renderer>(r); }
  engine::Collider* enemyAnchorCollider() const { return enemyAnchorCollider_.Get(); }
  void SetEnemyAnchorCollider(engine::Collider* c) { enemyAnchorCollider_ = engine::Ref<engine::Collider>(c); }

  // World position and rotation (Euler degrees) of the standing transform.
  engine::Vec3 GetDefaultVuvovuvavPosition() const;
  engine::Vec3 GetDefaultVuvovuvavRotation() const;
  // What the aim assist turns the camera to.
  engine::Transform* GetAssistAimLock() const { return defaultVuvovuvavTransform(); }
  // Where a grabbed enemy hangs: the anchor collider's point nearest to `point`, or half a metre below
  // the standing position when the perch has no anchor.
  engine::Vec3 GetClosestPoint(const engine::Vec3& point) const;

  void VisitFields(engine::FieldVisitor& v) override;

 private:
  ClimbType climbType_ = ClimbType::Bottom;
  engine::Ref<engine::Transform> defaultVuvovuvavTransform_;
  engine::Ref<engine::Renderer> renderer_;
  engine::Ref<engine::Collider> enemyAnchorCollider_;
};

}  // namespace game
