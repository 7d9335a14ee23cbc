#pragma once
// The game's music, made by the engine's synthesiser: a gentle looping bed of soft pad chords, a plucked
// bass and a sparse melody over several phrases that vary. The clip is one exact loop: note tails and
// filter state run across the end into the start, so the seam has no click.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_synthesiser.hpp"

namespace game {

struct MusicParameters {
  // Beats per minute, 4 beats a bar.
  float tempo = 84.f;
  // A whole number of 4-bar phrases; 16 bars at 84 bpm is about 46 seconds before it repeats.
  int bars = 16;
  // Key note in Hz (G3).
  float rootHz = 196.f;
  float gain = 0.5f;
  std::uint32_t seed = 7;
};

class MusicBed {
 public:
  // Throws std::invalid_argument for tempo outside 40..200, bars not a positive multiple of 4 (at most
  // 64), rootHz outside 55..880, gain outside 0..0.98.
  static engine::AssetRef<engine::AudioClip> Make(const MusicParameters& parameters = {});
};

// The music bed made a piece at a time, so that a long bed can be spread over frames: Run() does work
// until a deadline and can be called again; the samples are those of MusicBed::Make whatever the pieces
// (Make is this run to the end). The constructor checks the parameters (as Make) and lays out every
// note, which is cheap; the buffer is allocated by the first Run().
class MusicBedSynthesis {
 public:
  explicit MusicBedSynthesis(const MusicParameters& parameters);

  // Works until `deadline` has passed (at least one piece), or to the end; true once finished.
  bool Run(std::chrono::steady_clock::time_point deadline);
  bool finished() const { return stage_ == Stage::Finished; }
  // The finished samples, mono at AudioSynthesiser::kSampleRate (moved out: call once).
  std::vector<float> TakeSamples();

  std::size_t sampleCount() const { return sampleCount_; }
  // Names everything the samples follow from: the parameters, the sample rate and every note and step
  // laid out (so a change to the composition changes it), and the synthesiser's output for a short probe
  // (so a change to the synthesiser does). Two layouts with the same description make the same samples.
  const std::string& description() const { return description_; }

 private:
  enum class Stage { Notes, LowPassWarm, LowPassWrite, Peak, Scale, Finished };
  bool Piece();

  MusicParameters parameters_;
  std::vector<engine::AudioSynthesiser::Note> notes_;
  std::size_t sampleCount_ = 0;
  std::string description_;

  Stage stage_ = Stage::Notes;
  std::size_t next_ = 0;  // the next note, or the next sample of a pass
  std::vector<float> buffer_;
  double lowPass_ = 0.0;
  double lowPassState_ = 0.0;
  float peak_ = 0.f;
  float scale_ = 0.f;
};

}  // namespace game
