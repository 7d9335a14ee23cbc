#pragma once
// An audio clip defined in content by its recipe and parameters instead of a sample file:
//
//   {"type": "SynthesisedClip", "kind": "Shot", "pitch": 0.9, "gain": 0.7}
//   {"type": "SynthesisedClip", "kind": "MusicBed", "tempo": 84, "bars": 16, "rootHz": 196}
//
// The samples are made when the asset has loaded. Parameters out of range log an error naming the
// content file and leave the clip empty (it plays as silence).

#include "engine/audio/audio_clip.hpp"
#include "engine/core/enum_traits.hpp"
#include "game/audio/music_bed.hpp"
#include "game/audio/sound_recipes.hpp"

namespace game {

class SynthesisedClip : public engine::AudioClip {
  ENGINE_OBJECT(SynthesisedClip, engine::AudioClip)

 public:
  ENGINE_NESTED_ENUM(Kind, Click, Shot, Jump, RopeSwoosh, WinSting, LoseSting, MusicBed)

  Kind kind = Kind::Click;
  // Effects.
  SynthParameters sound;
  // Kind::MusicBed.
  MusicParameters music;

  void VisitFields(engine::FieldVisitor& v) override;
  // Makes the samples from the fields.
  void OnLoaded() override;
};

}  // namespace game
