#pragma once
// Gives a picture (a UI image, a sprite renderer, or both on one object) its colour for each colour
// scheme. CSColorSchemePictureColor applies it whenever the scheme changes. On creation it finds the
// image and the sprite renderer on its own object; with neither it reports the object and removes
// itself.

#include <memory>

#include "engine/core/math.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

class CColorSchemePictureColor final : public corvane::EntityComponent<CColorSchemePictureColor> {
  ENGINE_OBJECT(CColorSchemePictureColor, corvane::EntityComponent<CColorSchemePictureColor>)

 public:
  engine::Ref<engine::Image> TargetImage;
  bool ImageVariant = false;
  engine::Ref<engine::SpriteRenderer> TargetSpriteRenderer;
  bool SpriteRendererVariant = false;
  engine::EnumMap<ColorSchemes, engine::Color> SchemesColors;

  void OnComponentCreation() override;
  void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
