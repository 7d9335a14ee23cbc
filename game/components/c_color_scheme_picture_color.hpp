#pragma once
// Gives a picture (a UI image, a sprite renderer, or both on one object) its colour for each colour
// scheme. CSColorSchemePictureColor applies it whenever the scheme changes. On creation it finds the
// image and the sprite renderer on its own object; with neither it reports the object and removes
// itself (CColorSchemePicture).

#include <string_view>

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "game/components/c_color_scheme_picture.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

class CColorSchemePictureColor final : public CColorSchemePicture<CColorSchemePictureColor> {
  ENGINE_OBJECT(CColorSchemePictureColor, CColorSchemePicture<CColorSchemePictureColor>)

 public:
  engine::EnumMap<ColorSchemes, engine::Color> SchemesColors;

  static constexpr std::string_view LOOK_NAME = "color";
  const engine::EnumMap<ColorSchemes, engine::Color>& SchemeLooks() const { return SchemesColors; }

  void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
