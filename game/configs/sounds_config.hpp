#pragma once
// The clips of MSound: music by MusicTypes, effects by SoundTypes. A type may have no entry; asking
// for it is an error line, not a crash.

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "game/configs/audio_clip_parameters.hpp"
#include "game/configs/sound_types.hpp"

namespace game {

class SoundsConfig final : public engine::Asset {
  ENGINE_OBJECT(SoundsConfig, engine::Asset)

 public:
  engine::EnumMap<MusicTypes, AudioClipParameters> Music;
  engine::EnumMap<SoundTypes, AudioClipParameters> Sounds;

  void VisitFields(engine::FieldVisitor& v) override {
    v.Field("Music", Music);
    v.Field("Sounds", Sounds);
  }
};

}  // namespace game
