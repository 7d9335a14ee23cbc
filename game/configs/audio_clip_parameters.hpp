#pragma once
// One entry of SoundsConfig: a clip and the volume it plays at.

#include "engine/audio/audio_clip.hpp"
#include "engine/core/fields.hpp"

namespace game {

struct AudioClipParameters {
  engine::AssetRef<engine::AudioClip> Clip;
  // 0..1.
  float Volume = 1.f;

  void VisitFields(engine::FieldVisitor& v) {
    v.Field("Clip", Clip);
    v.Field("Volume", Volume);
  }
};

}  // namespace game
