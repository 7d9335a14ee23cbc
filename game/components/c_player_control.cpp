/*
 * Exposes the hero's aim constraints and aim target to a field visitor, after the base fields.
 */
#include "game/components/c_player_control.hpp"

namespace game {

void CPlayerControl::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("_multiAim", _multiAim);
  v.Field("_aimObjT", _aimObjT);
}

}  // namespace game
