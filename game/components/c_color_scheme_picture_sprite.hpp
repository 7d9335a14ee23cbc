#pragma once
// Gives a picture (a UI image, a sprite renderer, or both on one object) its sprite for each colour
// scheme. CSColorSchemePictureSprite applies it whenever the scheme changes. On creation it finds the
// image and the sprite renderer on its own object; with neither it reports the object and removes
// itself.

#include <memory>

#include "engine/render/sprite.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

class CColorSchemePictureSprite final : public corvane::EntityComponent<CColorSchemePictureSprite> {
  ENGINE_OBJECT(CColorSchemePictureSprite, corvane::EntityComponent<CColorSchemePictureSprite>)

 public:
  engine::Ref<engine::Image> TargetImage;
  bool ImageVariant = false;
  engine::Ref<engine::SpriteRenderer> TargetSpriteRenderer;
  bool SpriteRendererVariant = false;
  engine::EnumMap<ColorSchemes, std::shared_ptr<engine::Sprite>> SchemesSprites;

  void OnComponentCreation() override;
  void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
