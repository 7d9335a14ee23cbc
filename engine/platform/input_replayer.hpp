#pragma once
// Plays an input recording (input_recording.hpp) into a run: each pointer event is pushed into Input at
// the point of the frame it came in, in the PlatformEvents stage (where the autoplay bot's taps enter)
// or, for what came after the frame's Input stage, at the very end of the frame; each key press is raised
// through KeyPresses at the same points; each screen change is
// made as the platform made it (the screen's size and safe area, then Resized). After the recording's
// last frame the engine is asked to stop (Engine::RequestStop).
//
// While it lives, Input and KeyPresses take events from it alone: a window's live mouse, touches and keys
// (and the cancels of a focus loss) are refused, so that a replay in a window plays what was recorded and
// nothing else. Only one recorder or replayer taps them at a time.

#include "engine/core/engine.hpp"
#include "engine/platform/input_recording.hpp"

namespace engine {

class InputReplayer {
 public:
  // Throws std::runtime_error when Input or KeyPresses already has a tap.
  InputReplayer(Engine& engine, InputRecording recording);
  ~InputReplayer();
  InputReplayer(const InputReplayer&) = delete;
  InputReplayer& operator=(const InputReplayer&) = delete;

  // The frame the replay stops after: the end line's, or the last event's when the recording was cut short.
  int lastFrame() const { return lastFrame_; }
  // Events pushed or applied so far.
  int eventsPlayed() const { return static_cast<int>(next_); }
  // True once the run went through lastFrame.
  bool reachedEnd() const { return reachedEnd_; }
  const InputRecording& recording() const { return recording_; }

 private:
  // Pushes what is due before the Input stage of this frame, or, with afterInput, all of this frame's.
  void Play(bool afterInput);
  void ApplyScreen(const RecordedScreen& screen);

  Engine& engine_;
  InputRecording recording_;
  std::size_t next_ = 0;
  int lastFrame_ = 0;
  bool pushing_ = false;
  bool reachedEnd_ = false;
  bool screenWarned_ = false;
  Engine::HookId playHook_ = 0, endHook_ = 0;
};

}  // namespace engine
