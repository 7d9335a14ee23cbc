#pragma once
// CurvesConfig: named animation-curve presets. Optional for MConfig, and nothing reads it yet.

#include "engine/core/animation_curve.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/enum_traits.hpp"
#include "engine/core/fields.hpp"

namespace game {

ENGINE_ENUM(CurveType, Preset1, Preset2)

class CurvesConfig final : public engine::Asset {
  ENGINE_OBJECT(CurvesConfig, engine::Asset)

 public:
  engine::EnumMap<CurveType, engine::AnimationCurve> CurvePresets;

  void VisitFields(engine::FieldVisitor& v) override {
    Asset::VisitFields(v);
    v.Field("CurvePresets", CurvePresets);
  }
};

}  // namespace game
