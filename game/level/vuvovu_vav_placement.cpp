/*
 * Answers where the hero stands on a perch and where a grabbed enemy hangs, from references that
 * VisitFields exposes by name.
 */
#include "game/level/vuvovu_vav_placement.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/scene_object.hpp"

namespace game {

namespace {
// Turns a missing standing transform into an exception that names the perch, so neither getter
// below dereferences null.
const engine::Transform& Standing(const VuvovuVavPlacement& p) {
  const engine::Transform* t = p.defaultVuvovuvavTransform();
  if (!t) throw std::logic_error("perch " + p.gameObject().GetName() + " has no defaultVuvovuvavTransform");
  return *t;
}
}  // namespace

engine::Vec3 VuvovuVavPlacement::GetDefaultVuvovuvavPosition() const { return Standing(*this).position(); }

engine::Vec3 VuvovuVavPlacement::GetDefaultVuvovuvavRotation() const { return Standing(*this).eulerAngles(); }

engine::Vec3 VuvovuVavPlacement::GetClosestPoint(const engine::Vec3& point) const {
  if (const engine::Collider* anchor = enemyAnchorCollider()) return anchor->ClosestPoint(point);
  // Down is the world's, whatever the perch's tilt: standing at (2, 5, 0) gives (2, 4.5, 0) for
  // any `point`.
  return GetDefaultVuvovuvavPosition() - engine::Vec3(0.f, 0.5f, 0.f);
}

void VuvovuVavPlacement::VisitFields(engine::FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("climbType", climbType_);
  v.Field("defaultVuvovuvavTransform", defaultVuvovuvavTransform_);
  v.Field("_renderer", renderer_);
  v.Field("_enemyAnchorCollider", enemyAnchorCollider_);
}

}  // namespace game
