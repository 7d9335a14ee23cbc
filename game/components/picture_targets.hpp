#pragma once
// The pictures a colour-scheme picture component restyles: the image and the sprite renderer on its own
// object. A component with neither has nothing to do: it says so and removes itself.

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/image.hpp"

namespace game {

// `C` has TargetImage, ImageVariant, TargetSpriteRenderer and SpriteRendererVariant; `tag` is its log tag.
template <class C>
void FindPictureTargets(C& component, const char* tag) {
  engine::SceneObject& object = component.gameObject();
  component.TargetImage = object.GetComponent<engine::Image>();
  component.ImageVariant = component.TargetImage != nullptr;
  component.TargetSpriteRenderer = object.GetComponent<engine::SpriteRenderer>();
  component.SpriteRendererVariant = component.TargetSpriteRenderer != nullptr;
  if (component.ImageVariant || component.SpriteRendererVariant) return;
  engine::Log::Error(std::string(tag) + object.GetName() +
                     " has neither an Image nor a SpriteRenderer component, so there is no picture to restyle.");
  engine::Engine::Destroy(component);
}

}  // namespace game
