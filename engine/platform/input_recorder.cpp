/*
 * Streams a run's input into a recording file. The two taps and the window subscription each build
 * an event with Stamped and pass it to Record, which writes one line; a hook at the end of the
 * frame flushes. The file and its header come first in the constructor, the callbacks after them,
 * and Finish removes the callbacks before it adds the end line. The first write error is kept and
 * turns later writes into no-ops.
 */
#include "engine/platform/input_recorder.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/key_presses.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window_events.hpp"

namespace engine {
namespace {

// Callers set errno to 0 before the call they check, so an older failure is not reported as this
// one.
std::string Reason() { return errno ? std::strerror(errno) : "write error"; }
}  // namespace

InputRecorder::InputRecorder(Engine& engine, const std::filesystem::path& file, const InputRecording::Header& header)
    : engine_(engine), file_(file) {
  // Checked before the file is opened, since opening with "wb" would already have emptied it.
  if (Input::HasTap() || KeyPresses::HasTap())
    throw std::runtime_error("cannot record to '" + file.string() + "': input is already being recorded or replayed");
  errno = 0;
  out_.reset(std::fopen(file.c_str(), "wb"));
  if (!out_) throw std::runtime_error("cannot write the recording '" + file.string() + "': " + Reason());
  Write(InputRecordingHeaderText(header));
  Flush();

  // Until the next PlatformEvents stage begins, input counts as coming after the Input stage.
  beforeInput_ = false;
  frameStart_ = engine_.AddHook(FrameStage::PlatformEvents, hook_order::kStageStart, [this] { beforeInput_ = true; });
  inputStage_ = engine_.AddHook(FrameStage::Input, hook_order::kStageStart, [this] { beforeInput_ = false; });
  frameEnd_ = engine_.AddHook(FrameStage::EndOfFrame, hook_order::kStageEnd, [this] { Flush(); });
  // Returning true lets the event go on to Input; the recorder only watches.
  Input::SetTap([this](const PointerEvent& e) {
    InputRecording::Event event = Stamped();
    event.kind = InputRecording::EventKind::Pointer;
    event.pointer = e;
    Record(event);
    return true;
  });
  KeyPresses::SetTap([this](std::string_view key) {
    // A name the file cannot hold (none of SDL's is empty) is not a press to replay.
    if (key.empty()) return true;
    InputRecording::Event event = Stamped();
    event.kind = InputRecording::EventKind::Key;
    event.key = std::string(key);
    Record(event);
    return true;
  });
  windowEvents_ = WindowEvents::Subscribe([this](WindowEvent e) {
    if (e != WindowEvent::Resized) return;
    InputRecording::Event event = Stamped();
    event.kind = InputRecording::EventKind::Screen;
    event.screen = {Screen::width(), Screen::height(), Screen::safeArea()};
    Record(event);
  });
  recording_ = true;
}

InputRecorder::~InputRecorder() { Stop(); }

InputRecording::Event InputRecorder::Stamped() const {
  InputRecording::Event event;
  event.frame = Time::frameCount();
  event.afterInput = !beforeInput_;
  return event;
}

void InputRecorder::Record(const InputRecording::Event& event) {
  Write(InputRecordingEventLine(event));
  ++events_;
}

void InputRecorder::Write(const std::string& text) {
  if (!out_ || !writeError_.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out_.get()) != text.size()) writeError_ = Reason();
  unflushed_ = true;
}

void InputRecorder::Flush() {
  // Frames that wrote nothing skip the flush.
  if (!out_ || !unflushed_ || !writeError_.empty()) return;
  unflushed_ = false;
  errno = 0;
  // A full disk shows at the flush.
  if (std::fflush(out_.get()) != 0 || std::ferror(out_.get())) writeError_ = Reason();
}

void InputRecorder::Stop() {
  // Finish and the destructor both come here; the flag makes the teardown run once.
  if (!recording_) return;
  recording_ = false;
  Input::SetTap({});
  KeyPresses::SetTap({});
  WindowEvents::Unsubscribe(windowEvents_);
  // The hooks are removed only while their engine is still the current one. The test compares
  // addresses and does not use engine_.
  if (Engine::TryCurrent() == &engine_) {
    engine_.RemoveHook(frameStart_);
    engine_.RemoveHook(inputStage_);
    engine_.RemoveHook(frameEnd_);
  }
  Flush();
}

bool InputRecorder::Finish(std::string_view finalState, std::string& error) {
  Stop();
  Write(InputRecordingEndLine({Time::frameCount(), std::string(finalState)}));
  Flush();
  if (out_ && writeError_.empty()) {
    errno = 0;
    // fclose can still report a failed write. release() comes first so that the deleter does not
    // close the file again.
    if (std::fclose(out_.release()) != 0) writeError_ = Reason();
  }
  out_.reset();
  error = writeError_.empty() ? std::string() : "the recording '" + file_.string() + "' could not be written: " + writeError_;
  return writeError_.empty();
}

}  // namespace engine
