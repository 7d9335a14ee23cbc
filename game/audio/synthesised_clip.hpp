#pragma once
// An audio clip defined in content by its recipe and parameters instead of a sample file:
//
//   {"type": "SynthesisedClip", "kind": "Shot", "pitch": 0.9, "gain": 0.7}
//   {"type": "SynthesisedClip", "kind": "MusicBed", "tempo": 84, "bars": 16, "rootHz": 196}
//
// The samples are made when the asset has loaded, unless the run installed ClipSynthesis: then the clip
// waits, empty, for Prepare() (an effect is then made at the next frame; a music bed is read from the
// cache or made, a slice per frame) or MakeNow(), and fires Made when its samples are in. Either way the
// samples are the synthesiser's, to the bit. Parameters out of range log an error naming the content
// file when the asset loads and leave the clip empty (it plays as silence).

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
  // Checks the fields and makes the samples, or (with ClipSynthesis installed) leaves them to Prepare().
  void OnLoaded() override;

  // False while the samples wait to be made.
  bool made() const { return !waiting_; }
  // Starts making a clip that waits, over the next frames: a music bed from the cache when it holds it
  // (else made and then stored there), an effect in one piece. Without ClipSynthesis installed, made in
  // this call. Nothing when made or already being made.
  void Prepare();
  // Makes a clip that waits in this call (what is left of it: a music bed on its way goes on from where
  // it is). For an effect about to play; a whole music bed takes a noticeable time.
  void MakeNow();

 private:
  void Finish(std::vector<float> samples);

  bool waiting_ = false;
  std::unique_ptr<MusicBedSynthesis> synthesis_;
  engine::Disposable slices_;
};

}  // namespace game
