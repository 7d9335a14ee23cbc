#include "game/components/c_color_scheme_picture_sprite.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace game {

void CColorSchemePictureSprite::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("SchemesSprites", SchemesSprites);
}

void CColorSchemePictureSprite::OnComponentCreation() {
  engine::SceneObject& object = gameObject();
  TargetImage = object.GetComponent<engine::Image>();
  ImageVariant = TargetImage != nullptr;
  TargetSpriteRenderer = object.GetComponent<engine::SpriteRenderer>();
  SpriteRendererVariant = TargetSpriteRenderer != nullptr;
  if (ImageVariant || SpriteRendererVariant) return;
  engine::Log::Error("[CColorSchemePictureSprite]: " + object.GetName() +
                     " has neither an Image nor a SpriteRenderer component, so there is no picture to restyle.");
  engine::Engine::Destroy(*this);
}

}  // namespace game
