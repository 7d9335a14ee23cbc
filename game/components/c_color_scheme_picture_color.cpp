#include "game/components/c_color_scheme_picture_color.hpp"

#include "game/components/picture_targets.hpp"

namespace game {

void CColorSchemePictureColor::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("SchemesColors", SchemesColors);
}

void CColorSchemePictureColor::OnComponentCreation() { FindPictureTargets(*this, "[CColorSchemePictureColor]: "); }

}  // namespace game
