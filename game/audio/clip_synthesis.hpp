#pragma once
// How this run makes its long synthesised clips (the music bed): where they are cached between runs and
// how much of a frame their synthesis may take. The game installs it for its run; without it (tools,
// tests of single clips) a clip is made in full when it loads, uncached, as before.
//
// With it, a music bed is not made at load: SynthesisedClip::Prepare() (asked by whoever plays it)
// reads it from the cache or makes it a slice per frame, on the main thread, so that start-up does not
// wait for it.

#include <filesystem>

namespace game {

struct ClipSynthesisOptions {
  // Where clips are cached; empty: nowhere (kept in memory only).
  std::filesystem::path cacheDirectory;
  // Work per frame on a clip being made, in real milliseconds: a quarter of a 60 Hz frame.
  double sliceMilliseconds = 4.0;
};

class ClipSynthesis {
 public:
  // For the current engine's run (it ends with it). Throws std::logic_error without an engine.
  static void Install(ClipSynthesisOptions options);
  // The current run's options; null when none were installed, or there is no engine.
  static const ClipSynthesisOptions* Current();
};

}  // namespace game
