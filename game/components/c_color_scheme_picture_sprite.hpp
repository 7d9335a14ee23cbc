#pragma once
// Gives a picture (a UI image, a sprite renderer, or both on one object) its sprite for each colour
// scheme. CSColorSchemePictureSprite applies it whenever the scheme changes. On creation it finds the
// image and the sprite renderer on its own object; with neither it reports the object and removes
// itself (CColorSchemePicture).

#include <memory>
#include <string_view>

#include "engine/core/fields.hpp"
#include "engine/render/sprite.hpp"
#include "game/components/c_color_scheme_picture.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

class CColorSchemePictureSprite final : public CColorSchemePicture<CColorSchemePictureSprite> {
  ENGINE_OBJECT(CColorSchemePictureSprite, CColorSchemePicture<CColorSchemePictureSprite>)

 public:
  engine::EnumMap<ColorSchemes, std::shared_ptr<engine::Sprite>> SchemesSprites;

  static constexpr std::string_view LOOK_NAME = "sprite";
  const engine::EnumMap<ColorSchemes, std::shared_ptr<engine::Sprite>>& SchemeLooks() const {
    return SchemesSprites;
  }

  void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
