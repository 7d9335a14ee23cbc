#include "game/components/c_color_scheme_picture_color.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace game {

void CColorSchemePictureColor::VisitFields(engine::FieldVisitor& v) {
  EntityComponent::VisitFields(v);
  v.Field("SchemesColors", SchemesColors);
}

void CColorSchemePictureColor::OnComponentCreation() {
  engine::SceneObject& object = gameObject();
  TargetImage = object.GetComponent<engine::Image>();
  ImageVariant = TargetImage != nullptr;
  TargetSpriteRenderer = object.GetComponent<engine::SpriteRenderer>();
  SpriteRendererVariant = TargetSpriteRenderer != nullptr;
  if (ImageVariant || SpriteRendererVariant) return;
  engine::Log::Error("[CColorSchemePictureColor]: " + object.GetName() +
                     " has neither an Image nor a SpriteRenderer component, so there is no picture to restyle.");
  engine::Engine::Destroy(*this);
}

}  // namespace game
