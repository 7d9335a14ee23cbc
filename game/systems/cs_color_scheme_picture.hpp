#pragma once
// What both colour-scheme picture systems do: keep every picture of one kind in step with the current
// colour scheme. A picture takes its scheme's look when it registers and at every change of scheme, for
// as long as it stays registered. A picture without an entry for the scheme keeps its look and is
// reported under the system's class name, each time.
//
// `Self` is the system (CSColorSchemePictureColor, CSColorSchemePictureSprite), `Picture` its kind of
// picture (a CColorSchemePicture, which gives SchemeLooks() and LOOK_NAME).

#include <memory>
#include <string>

#include "engine/async/task.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/ecs/on_component_system.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_color_schemes.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

namespace detail {
// How a look reaches a picture: a colour tints it, a sprite replaces what it shows.
template <class Target>
void ShowLook(Target& target, const engine::Color& colour) {
  target.SetColor(colour);
}
template <class Target>
void ShowLook(Target& target, const std::shared_ptr<engine::Sprite>& sprite) {
  target.SetSprite(sprite);
}
}  // namespace detail

template <class Self, class Picture>
class CSColorSchemePicture : public corvane::OnComponentSystem<Picture> {
  ENGINE_OBJECT(CSColorSchemePicture, corvane::OnComponentSystem<Picture>)

 public:
  engine::Task<> OnSystemEnable() override {
    schemes_ = co_await corvane::Managers::ResolveAsync<MColorSchemes>();
  }

  void OnComponentRegistered(Picture& component) override {
    MColorSchemes* schemes = schemes_.Get();
    if (!schemes) return;  // its lookup timed out, with its own error lines
    engine::Ref<Picture> picture(&component);
    component.LifetimeDisposables.Add(
        schemes->CurrentColorScheme().Subscribe([picture](const ColorSchemes& scheme) {
          if (Picture* live = picture.Get()) UpdatePicture(*live, scheme);
        }));
  }

  // Applies the scheme's look to the picture's targets.
  static void UpdatePicture(Picture& component, ColorSchemes scheme) {
    const auto& looks = component.SchemeLooks();
    auto found = looks.find(scheme);
    if (found == looks.end()) {
      engine::Log::Error("[" + std::string(engine::TypeKeyOf<Self>().ShortName()) +
                         "]: " + component.gameObject().GetName() + " doesn't have " +
                         std::string(Picture::LOOK_NAME) + " entry for '" +
                         std::string(engine::EnumName(scheme)) + "' color scheme.");
      return;
    }
    if (component.ImageVariant)
      if (engine::Image* image = component.TargetImage.Get()) detail::ShowLook(*image, found->second);
    if (component.SpriteRendererVariant)
      if (engine::SpriteRenderer* renderer = component.TargetSpriteRenderer.Get())
        detail::ShowLook(*renderer, found->second);
  }

 protected:
  // Only the kinds are systems: the shared part alone is never made (nor made from content).
  CSColorSchemePicture() = default;

 private:
  engine::Ref<MColorSchemes> schemes_;
};

}  // namespace game
