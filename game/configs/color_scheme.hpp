#pragma once
// A colour scheme: the shared materials it recolours and the colour of each. Every object drawn with
// one of these materials changes with it.
//
// Loading tidies the lists so that they always agree: empty entries of ColoredMaterialsList and
// repeated materials go, every listed material without a colour gets one (its current colour, under
// its name), colours of materials no longer listed go, and of several colours for one material the
// first stays. Each removal is reported as a warning naming the file.

#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/material.hpp"
#include "game/configs/material_color.hpp"

namespace game {

class ColorScheme final : public engine::Asset {
  ENGINE_OBJECT(ColorScheme, engine::Asset)

 public:
  std::vector<engine::AssetRef<engine::Material>> ColoredMaterialsList;
  std::vector<MaterialColor> SchemeColors;

  void VisitFields(engine::FieldVisitor& v) override {
    v.Field("ColoredMaterialsList", ColoredMaterialsList);
    v.Field("SchemeColors", SchemeColors);
  }
  void OnLoaded() override { Tidy(); }

  // Brings the two lists into agreement (see above); safe to call again.
  void Tidy();
};

}  // namespace game
