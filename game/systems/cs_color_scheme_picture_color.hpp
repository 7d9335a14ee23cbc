#pragma once
// Keeps every CColorSchemePictureColor in step with the current colour scheme: a picture gets its
// colour when it registers and at every change of scheme, for as long as it stays registered. A picture
// without an entry for the scheme keeps its look and is reported, each time.

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "framework/core/ecs/on_component_system.hpp"
#include "game/components/c_color_scheme_picture_color.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

class MColorSchemes;

class CSColorSchemePictureColor final : public corvane::OnComponentSystem<CColorSchemePictureColor> {
  ENGINE_OBJECT(CSColorSchemePictureColor, corvane::OnComponentSystem<CColorSchemePictureColor>)

 public:
  engine::Task<> OnSystemEnable() override;
  void OnComponentRegistered(CColorSchemePictureColor& component) override;

  // Applies the scheme's colour to the picture's targets.
  static void UpdatePicture(CColorSchemePictureColor& component, ColorSchemes scheme);

 private:
  engine::Ref<MColorSchemes> schemes_;
};

}  // namespace game
