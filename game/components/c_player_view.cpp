/*
 * Exposes the hero's animator reference to a field visitor, after the base fields.
 */
#include "game/components/c_player_view.hpp"

namespace game {

void CPlayerView::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("_animator", _animator);
}

}  // namespace game
