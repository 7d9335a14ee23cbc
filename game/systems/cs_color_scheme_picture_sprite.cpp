/*
 * Shows the sprite that belongs to the current colour scheme on each registered picture.
 * OnSystemEnable resolves the scheme manager, which OnComponentRegistered needs for its
 * subscription; each scheme delivered then goes through UpdatePicture.
 */
#include "game/systems/cs_color_scheme_picture_sprite.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_color_schemes.hpp"

namespace game {

engine::Task<> CSColorSchemePictureSprite::OnSystemEnable() {
  schemes_ = co_await corvane::Managers::ResolveAsync<MColorSchemes>();
}

void CSColorSchemePictureSprite::OnComponentRegistered(CColorSchemePictureSprite& component) {
  MColorSchemes* schemes = schemes_.Get();
  if (!schemes) return;  // its lookup timed out, with its own error lines
  // The callback holds a Ref, not the component's address, so a scheme change after the picture is
  // gone does nothing.
  engine::Ref<CColorSchemePictureSprite> picture(&component);
  component.LifetimeDisposables.Add(schemes->CurrentColorScheme().Subscribe([picture](const ColorSchemes& scheme) {
    if (CColorSchemePictureSprite* live = picture.Get()) UpdatePicture(*live, scheme);
  }));
}

void CSColorSchemePictureSprite::UpdatePicture(CColorSchemePictureSprite& component, ColorSchemes scheme) {
  // Looked up with find, so a missing scheme adds no empty entry to the picture's map.
  auto found = component.SchemesSprites.find(scheme);
  if (found == component.SchemesSprites.end()) {
    engine::Log::Error("[CSColorSchemePictureSprite]: " + component.gameObject().GetName() + " doesn't have sprite entry for '" +
                       std::string(engine::EnumName(scheme)) + "' color scheme.");
    return;
  }
  // The two flags are tested separately: a picture with both set updates both targets.
  if (component.ImageVariant)
    if (engine::Image* image = component.TargetImage.Get()) image->SetSprite(found->second);
  if (component.SpriteRendererVariant)
    if (engine::SpriteRenderer* renderer = component.TargetSpriteRenderer.Get()) renderer->SetSprite(found->second);
}

}  // namespace game
