/*
 * Hands the base picture's fields, then the per-scheme sprites, to a field visitor under fixed
 * names.
 */
#include "game/components/c_color_scheme_picture_sprite.hpp"

namespace game {

void CColorSchemePictureSprite::VisitFields(engine::FieldVisitor& v) {
  CColorSchemePicture::VisitFields(v);
  v.Field("SchemesSprites", SchemesSprites);
}

}  // namespace game
