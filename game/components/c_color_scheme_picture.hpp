#pragma once
// What every colour-scheme picture holds: the UI image and the sprite renderer on its own object (one
// of them, or both), found when the component is created. A component with neither has nothing to
// restyle: it says so under its own class name and removes itself.
//
// `Self` is the kind of picture (CColorSchemePictureColor, CColorSchemePictureSprite). It adds the look
// of each scheme as its own field, and hands it to its system through
//   const EnumMap<ColorSchemes, Look>& SchemeLooks() const;   and   static constexpr LOOK_NAME
// ("color", "sprite": what the system's lines call one entry).

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/ecs/entity_component.hpp"

namespace game {

template <class Self>
class CColorSchemePicture : public corvane::EntityComponent<Self> {
  ENGINE_OBJECT(CColorSchemePicture, corvane::EntityComponent<Self>)

 public:
  engine::Ref<engine::Image> TargetImage;
  bool ImageVariant = false;
  engine::Ref<engine::SpriteRenderer> TargetSpriteRenderer;
  bool SpriteRendererVariant = false;

  void OnComponentCreation() override {
    engine::SceneObject& object = this->gameObject();
    TargetImage = object.GetComponent<engine::Image>();
    ImageVariant = TargetImage != nullptr;
    TargetSpriteRenderer = object.GetComponent<engine::SpriteRenderer>();
    SpriteRendererVariant = TargetSpriteRenderer != nullptr;
    if (ImageVariant || SpriteRendererVariant) return;
    engine::Log::Error(
        "[" + std::string(engine::TypeKeyOf<Self>().ShortName()) + "]: " + object.GetName() +
        " has neither an Image nor a SpriteRenderer component, so there is no picture to restyle.");
    engine::Engine::Destroy(*this);
  }

 protected:
  // Only the kinds are components: the shared part alone is never made (nor made from content).
  CColorSchemePicture() = default;
};

}  // namespace game
