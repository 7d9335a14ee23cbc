#include "game/audio/synthesised_clip.hpp"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "engine/audio/audio_synthesiser.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/reactive/routine.hpp"
#include "game/audio/clip_cache.hpp"
#include "game/audio/clip_synthesis.hpp"

namespace game {

SynthesisedClip::SynthesisedClip() = default;
SynthesisedClip::~SynthesisedClip() = default;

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
  slices_.Dispose();
  synthesis_.reset();
  try {
    if (kind == Kind::MusicBed) {
      synthesis_ = std::make_unique<MusicBedSynthesis>(music);
      if (GetName().empty()) SetName("synth:MusicBed");
      if (!ClipSynthesis::Current()) Prepare();
      return;
    }
    engine::AssetRef<engine::AudioClip> made = SoundRecipes::Make(static_cast<SynthSound>(static_cast<int>(kind)), sound);
    if (GetName().empty()) SetName(made->GetName());
    TakePcm(*made);
  } catch (const std::invalid_argument& e) {
    engine::Log::Error("[SynthesisedClip]: " + (contentPath().empty() ? std::string("clip") : contentPath()) + ": " + e.what());
  }
}

void SynthesisedClip::Prepare() {
  if (!synthesis_ || !slices_.IsEmpty()) return;
  const ClipSynthesisOptions* options = ClipSynthesis::Current();
  if (!options) {
    synthesis_->Run(std::chrono::steady_clock::time_point::max());
    Finish(synthesis_->TakeSamples());
    return;
  }
  // Only content clips have a name that stays theirs from run to run.
  const bool cached = !options->cacheDirectory.empty() && !contentPath().empty();
  if (cached) {
    if (auto samples = ClipCache(options->cacheDirectory).Load(contentPath(), synthesis_->description())) {
      if (samples->size() == synthesis_->sampleCount()) {
        Finish(std::move(*samples));
        return;
      }
    }
  }
  const auto slice = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::milli>(options->sliceMilliseconds));
  const std::filesystem::path directory = cached ? options->cacheDirectory : std::filesystem::path();
  slices_ = engine::Routine::Start([this, slice, directory] {
    if (!synthesis_->Run(std::chrono::steady_clock::now() + slice)) return true;
    std::vector<float> samples = synthesis_->TakeSamples();
    if (!directory.empty()) ClipCache(directory).Store(contentPath(), synthesis_->description(), samples);
    Finish(std::move(samples));
    return false;
  });
}

void SynthesisedClip::Finish(std::vector<float> samples) {
  SetPcm(engine::AudioSynthesiser::kSampleRate, 1, std::move(samples));
  synthesis_.reset();
  Made.Execute();
}

}  // namespace game
