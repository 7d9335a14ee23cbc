#include "game/systems/cs_color_scheme_picture_color.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_color_schemes.hpp"

namespace game {

engine::Task<> CSColorSchemePictureColor::OnSystemEnable() {
  schemes_ = co_await corvane::Managers::ResolveAsync<MColorSchemes>();
}

void CSColorSchemePictureColor::OnComponentRegistered(CColorSchemePictureColor& component) {
  MColorSchemes* schemes = schemes_.Get();
  if (!schemes) return;  // its lookup timed out, with its own error lines
  engine::Ref<CColorSchemePictureColor> picture(&component);
  component.LifetimeDisposables.Add(schemes->CurrentColorScheme().Subscribe([picture](const ColorSchemes& scheme) {
    if (CColorSchemePictureColor* live = picture.Get()) UpdatePicture(*live, scheme);
  }));
}

void CSColorSchemePictureColor::UpdatePicture(CColorSchemePictureColor& component, ColorSchemes scheme) {
  auto found = component.SchemesColors.find(scheme);
  if (found == component.SchemesColors.end()) {
    engine::Log::Error("[CSColorSchemePictureColor]: " + component.gameObject().GetName() + " doesn't have color entry for '" +
                       std::string(engine::EnumName(scheme)) + "' color scheme.");
    return;
  }
  if (component.ImageVariant)
    if (engine::Image* image = component.TargetImage.Get()) image->SetColor(found->second);
  if (component.SpriteRendererVariant)
    if (engine::SpriteRenderer* renderer = component.TargetSpriteRenderer.Get()) renderer->SetColor(found->second);
}

}  // namespace game
