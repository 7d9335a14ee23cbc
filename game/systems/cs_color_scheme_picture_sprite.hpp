#pragma once
// Keeps every CColorSchemePictureSprite in step with the current colour scheme: a picture gets its
// sprite when it registers and at every change of scheme, for as long as it stays registered. A picture
// without an entry for the scheme keeps its look and is reported, each time.

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "framework/core/ecs/on_component_system.hpp"
#include "game/components/c_color_scheme_picture_sprite.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

class MColorSchemes;

class CSColorSchemePictureSprite final : public corvane::OnComponentSystem<CColorSchemePictureSprite> {
  ENGINE_OBJECT(CSColorSchemePictureSprite, corvane::OnComponentSystem<CColorSchemePictureSprite>)

 public:
  engine::Task<> OnSystemEnable() override;
  void OnComponentRegistered(CColorSchemePictureSprite& component) override;

  // Applies the scheme's sprite to the picture's targets.
  static void UpdatePicture(CColorSchemePictureSprite& component, ColorSchemes scheme);

 private:
  engine::Ref<MColorSchemes> schemes_;
};

}  // namespace game
