/*
 * Hands the base picture's fields, then the per-scheme colours, to a field visitor under fixed
 * names.
 */
#include "game/components/c_color_scheme_picture_color.hpp"

namespace game {

void CColorSchemePictureColor::VisitFields(engine::FieldVisitor& v) {
  CColorSchemePicture::VisitFields(v);
  v.Field("SchemesColors", SchemesColors);
}

}  // namespace game
