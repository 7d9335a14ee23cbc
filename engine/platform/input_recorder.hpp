#pragma once
// Records a run's input as it happens, into an input recording file (input_recording.hpp): every
// pointer event that reaches Input (the window's mouse and touches, the autoplay bot, a test), the ones
// Input then drops included, every key press (KeyPresses: Escape is the back button) and every screen
// change the platform makes, each with the frame it came in
// and whether it came before that frame's Input stage (as the window's and the bot's do) or after it.
//
// The file is written as the run goes and flushed at the end of each frame that added to it, so that a
// run that is killed keeps what it did (its recording then has no end line). Only one recorder or
// replayer taps Input and KeyPresses at a time.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/platform/input_recording.hpp"

namespace engine {

class InputRecorder {
 public:
  // Creates (or empties) `file` and writes the header. Throws std::runtime_error naming the file and the
  // reason when it cannot be opened, or when Input or KeyPresses already has a tap.
  InputRecorder(Engine& engine, const std::filesystem::path& file, const InputRecording::Header& header);
  // Without Finish the file keeps its events and no end line.
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Stops recording and writes the end line: the frames run so far and the run's final state. True when
  // every line reached the file; false, with `error` set to the first write failure, otherwise.
  bool Finish(std::string_view finalState, std::string& error);

  int eventCount() const { return events_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  void Record(const InputRecording::Event& event);
  void Write(const std::string& text);
  void Flush();
  void Stop();
  // An event stamped with the frame and the point in it of a push now.
  InputRecording::Event Stamped() const;

  Engine& engine_;
  std::filesystem::path file_;
  std::unique_ptr<std::FILE, Closer> out_;
  std::string writeError_;
  bool unflushed_ = false;
  bool beforeInput_ = false;
  bool recording_ = false;
  int events_ = 0;
  Engine::HookId frameStart_ = 0, inputStage_ = 0, frameEnd_ = 0;
  std::uint64_t windowEvents_ = 0;
};

}  // namespace engine
