#pragma once
// The haptic feedback of MVibrations by VibrationsTypes. A type may have no entry; asking for it is an
// error line.

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "game/configs/vibration_parameters.hpp"
#include "game/configs/vibrations_types.hpp"

namespace game {

class VibrationsConfig final : public engine::Asset {
  ENGINE_OBJECT(VibrationsConfig, engine::Asset)

 public:
  engine::EnumMap<VibrationsTypes, VibrationParameters> Vibrations;

  void VisitFields(engine::FieldVisitor& v) override { v.Field("Vibrations", Vibrations); }
};

}  // namespace game
