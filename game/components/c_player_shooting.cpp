/*
 * Exposes the rope's starting point to a field visitor; the state of a shot is left out.
 */
#include "game/components/c_player_shooting.hpp"

namespace game {

void CPlayerShooting::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("_firePoint", _firePoint);
}

}  // namespace game
