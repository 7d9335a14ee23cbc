#include "game/audio/synthesised_clip.hpp"

#include <stdexcept>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

namespace game {

void SynthesisedClip::VisitFields(engine::FieldVisitor& v) {
  AudioClip::VisitFields(v);
  v.Field("kind", kind);
  v.Field("pitch", sound.pitch);
  v.Field("length", sound.length);
  v.Field("gain", kind == Kind::MusicBed ? music.gain : sound.gain);
  int seed = static_cast<int>(kind == Kind::MusicBed ? music.seed : sound.seed);
  v.Field("seed", seed);
  if (v.IsLoading()) (kind == Kind::MusicBed ? music.seed : sound.seed) = static_cast<std::uint32_t>(seed);
  v.Field("tempo", music.tempo);
  v.Field("bars", music.bars);
  v.Field("rootHz", music.rootHz);
}

void SynthesisedClip::OnLoaded() {
  try {
    engine::AssetRef<engine::AudioClip> made =
        kind == Kind::MusicBed ? MusicBed::Make(music)
                               : SoundRecipes::Make(static_cast<SynthSound>(static_cast<int>(kind)), sound);
    if (GetName().empty()) SetName(made->GetName());
    TakePcm(*made);
  } catch (const std::invalid_argument& e) {
    engine::Log::Error("[SynthesisedClip]: " + (contentPath().empty() ? std::string("clip") : contentPath()) + ": " + e.what());
  }
}

}  // namespace game
