#pragma once
// How MColorSchemes chooses the scheme of each level, and what each scheme recolours.
//
// ChangeLogic: RandomEveryLevel switches to another random scheme at every level load;
// RandomEveryXCompletedLevels does so at the load that follows every Interval-th won round;
// ChangeWithLevelProgression wears scheme (level / Interval) mod 3, each scheme for Interval levels.
// ForceSpecificScheme wears ForcedScheme always. A scheme without entry in MaterialsSchemes recolours
// no material (pictures still follow it).

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "game/configs/color_scheme.hpp"
#include "game/configs/color_schemes.hpp"

namespace game {

class ColorSchemesConfig final : public engine::Asset {
  ENGINE_OBJECT(ColorSchemesConfig, engine::Asset)

 public:
  bool ForceSpecificScheme = false;
  ColorSchemes ForcedScheme = ColorSchemes::ColorScheme1;
  ColorSchemeChangeLogic ChangeLogic = ColorSchemeChangeLogic::RandomEveryLevel;
  // Wins per change (RandomEveryXCompletedLevels) or levels per scheme (ChangeWithLevelProgression).
  int Interval = 1;
  engine::EnumMap<ColorSchemes, engine::AssetRef<ColorScheme>> MaterialsSchemes;

  void VisitFields(engine::FieldVisitor& v) override {
    v.Field("ForceSpecificScheme", ForceSpecificScheme);
    v.Field("ForcedScheme", ForcedScheme);
    v.Field("ChangeLogic", ChangeLogic);
    v.Field("Interval", Interval);
    v.Field("MaterialsSchemes", MaterialsSchemes);
  }
};

}  // namespace game
