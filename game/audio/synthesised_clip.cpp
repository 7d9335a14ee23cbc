/*
 * Turns a clip's content fields into samples, either while loading or later over several frames.
 * OnLoaded() checks the fields and marks the clip as waiting, then makes the samples at once if no
 * ClipSynthesis is current. Otherwise Prepare() starts a routine that does the work, and MakeNow()
 * can complete it in one call at any point. Whichever gets the samples ends in Finish(), which
 * installs them, clears the waiting flag and fires Made.
 */
#include "game/audio/synthesised_clip.hpp"

#include <chrono>
#include <memory>
#include <optional>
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
  // Visited before gain and seed, which choose between the music and effect parameters by the kind
  // just loaded.
  v.Field("kind", kind);
  v.Field("pitch", sound.pitch);
  v.Field("length", sound.length);
  v.Field("gain", kind == Kind::MusicBed ? music.gain : sound.gain);
  int seed = static_cast<int>(kind == Kind::MusicBed ? music.seed : sound.seed);
  v.Field("seed", seed);
  // The seed passes through a signed int and is written back only on loading. Large values survive
  // the round trip: 4294967295 becomes -1 and converts back to 4294967295.
  if (v.IsLoading()) (kind == Kind::MusicBed ? music.seed : sound.seed) = static_cast<std::uint32_t>(seed);
  v.Field("tempo", music.tempo);
  v.Field("bars", music.bars);
  v.Field("rootHz", music.rootHz);
}

void SynthesisedClip::OnLoaded() {
  // Ends a routine left from an earlier load before the synthesis it uses is destroyed.
  slices_.Dispose();
  synthesis_.reset();
  waiting_ = false;
  try {
    if (kind == Kind::MusicBed) {
      synthesis_ = std::make_unique<MusicBedSynthesis>(music);
      if (GetName().empty()) SetName("synth:MusicBed");
    } else {
      SoundRecipes::Check(sound);
      if (GetName().empty())
        SetName("synth:" + std::string(engine::EnumNames<SynthSound>()[static_cast<std::size_t>(kind)]));
    }
    // Set only after the parameters have passed. A throw above leaves it false, so for a refused
    // clip made() is true, and Prepare() and MakeNow() return at once.
    waiting_ = true;
    if (!ClipSynthesis::Current()) MakeNow();
  } catch (const std::invalid_argument& e) {
    engine::Log::Error("[SynthesisedClip]: " + (contentPath().empty() ? std::string("clip") : contentPath()) + ": " + e.what());
  }
}

void SynthesisedClip::MakeNow() {
  if (!waiting_) return;
  if (synthesis_) {
    // This deadline never passes, so Run() goes to the end, continuing from whatever pieces the
    // routine has already done.
    synthesis_->Run(std::chrono::steady_clock::time_point::max());
    Finish(synthesis_->TakeSamples());
    return;
  }
  // Converted by number, so the effects in Kind must keep the order of SynthSound. MusicBed has no
  // counterpart there and is handled by the branch above.
  engine::AssetRef<engine::AudioClip> made = SoundRecipes::Make(static_cast<SynthSound>(static_cast<int>(kind)), sound);
  std::vector<float> samples = made->samples();
  Finish(std::move(samples));
}

void SynthesisedClip::Prepare() {
  if (!waiting_ || !slices_.IsEmpty()) return;
  const ClipSynthesisOptions* options = ClipSynthesis::Current();
  if (!options) {
    MakeNow();
    return;
  }
  if (!synthesis_) {
    slices_ = engine::Routine::Start([this] {
      MakeNow();
      return false;
    });
    return;
  }
  // Only content clips have a name that stays theirs from run to run.
  std::optional<ClipCache> cache;
  if (!options->cacheDirectory.empty() && !contentPath().empty()) cache.emplace(options->cacheDirectory);
  // Shared only because the routine's std::function must be copyable; the routine is its one user.
  std::shared_ptr<ClipCacheReading> reading;
  if (cache) reading = cache->StartLoad(contentPath(), synthesis_->description());
  const auto slice = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::milli>(options->sliceMilliseconds));
  // Read from the cache, or (no file, or it failed part-way) made; either a slice per frame.
  slices_ = engine::Routine::Start([this, slice, cache, reading]() mutable {
    // MakeNow() may have finished it meanwhile.
    if (made()) return false;
    const auto deadline = std::chrono::steady_clock::now() + slice;
    if (reading) {
      const ClipCacheReading::Progress progress = reading->Continue(deadline);
      if (progress == ClipCacheReading::Progress::More) return true;
      if (progress == ClipCacheReading::Progress::Done) {
        std::vector<float> samples = reading->TakeSamples();
        // A cached read of the wrong length is not used; it falls through to making the samples.
        if (samples.size() == synthesis_->sampleCount()) {
          Finish(std::move(samples));
          return false;
        }
      }
      // Without a reading, the next step goes on to Run() with a fresh deadline.
      reading.reset();
      return true;
    }
    if (!synthesis_->Run(deadline)) return true;
    std::vector<float> samples = synthesis_->TakeSamples();
    // Stored before Finish(), which takes the samples and destroys the synthesis that holds the
    // description.
    if (cache) cache->Store(contentPath(), synthesis_->description(), samples);
    Finish(std::move(samples));
    return false;
  });
}

void SynthesisedClip::Finish(std::vector<float> samples) {
  SetPcm(engine::AudioSynthesiser::kSampleRate, 1, std::move(samples));
  synthesis_.reset();
  waiting_ = false;
  // Fired last, so that handlers find the samples in place and made() true.
  Made.Execute();
}

}  // namespace game
