#pragma once
// An audio clip defined in content by its recipe and parameters instead of a sample file:
//
//   {"type": "SynthesisedClip", "kind": "Shot", "pitch": 0.9, "gain": 0.7}
//   {"type": "SynthesisedClip", "kind": "MusicBed", "tempo": 84, "bars": 16, "rootHz": 196}
//
// Effects are made when the asset has loaded. So is a music bed, unless the run installed
// ClipSynthesis: then it waits, empty, until Prepare() reads it from the cache or makes it a slice per
// frame, and fires Made when its samples are in. Either way the samples are the synthesiser's, to the
// bit. Parameters out of range log an error naming the content file when the asset loads and leave the
// clip empty (it plays as silence).

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/enum_traits.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/disposable.hpp"
#include "game/audio/music_bed.hpp"
#include "game/audio/sound_recipes.hpp"

namespace game {

class SynthesisedClip : public engine::AudioClip {
  ENGINE_OBJECT(SynthesisedClip, engine::AudioClip)

 public:
  ENGINE_NESTED_ENUM(Kind, Click, Shot, Jump, RopeSwoosh, WinSting, LoseSting, MusicBed)

  SynthesisedClip();
  ~SynthesisedClip() override;

  Kind kind = Kind::Click;
  // Effects.
  SynthParameters sound;
  // Kind::MusicBed.
  MusicParameters music;

  // Fired once, when a clip that waited for Prepare() has its samples.
  engine::CommandStream<> Made;

  void VisitFields(engine::FieldVisitor& v) override;
  // Checks the fields and makes the samples, or (a music bed, with ClipSynthesis installed) lays them
  // out for Prepare().
  void OnLoaded() override;

  // False while the samples wait to be made.
  bool made() const { return !synthesis_; }
  // Starts making a clip that waits: from the cache in this call when the cache holds it, else over the
  // next frames (then stored in the cache). Without ClipSynthesis installed, made in this call. Nothing
  // when made or already being made.
  void Prepare();

 private:
  void Finish(std::vector<float> samples);

  std::unique_ptr<MusicBedSynthesis> synthesis_;
  engine::Disposable slices_;
};

}  // namespace game
