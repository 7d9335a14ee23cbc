#include "game/components/c_color_scheme_picture_sprite.hpp"

#include "game/components/picture_targets.hpp"

namespace game {

void CColorSchemePictureSprite::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("SchemesSprites", SchemesSprites);
}

void CColorSchemePictureSprite::OnComponentCreation() { FindPictureTargets(*this, "[CColorSchemePictureSprite]: "); }

}  // namespace game
