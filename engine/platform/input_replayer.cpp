/*
 * Feeds recorded events back into a running engine, with the frame count as its clock. Two hooks,
 * one in the PlatformEvents stage and one at the end of the frame, call Play, which moves the
 * cursor next_ through the list and hands each due event to Input, KeyPresses or ApplyScreen. The
 * taps answer with pushing_, raised only around the replayer's own calls, so input from elsewhere
 * is turned away.
 */
#include "engine/platform/input_replayer.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/key_presses.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_events.hpp"

namespace engine {
namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }
}  // namespace

InputReplayer::InputReplayer(Engine& engine, InputRecording recording)
    : engine_(engine), recording_(std::move(recording)) {
  // Checked before anything is installed: the destructor does not run after a throw here, so the
  // taps already set stay as they were.
  if (Input::HasTap() || KeyPresses::HasTap()) throw std::runtime_error("cannot replay: input is already being recorded or replayed");
  // Cut short with its last event in frame 40, a recording ends at 40; with no events either it
  // ends at 0, and the constructor already asks for the stop.
  lastFrame_ = recording_.end ? recording_.end->frame
                              : (recording_.events.empty() ? 0 : recording_.events.back().frame);
  Input::SetTap([this](const PointerEvent&) { return pushing_; });
  KeyPresses::SetTap([this](std::string_view) { return pushing_; });
  playHook_ = engine_.AddHook(FrameStage::PlatformEvents, hook_order::kScriptedInput, [this] { Play(false); });
  // The last thing of a frame: what came after its Input stage, then the stop after the last frame.
  endHook_ = engine_.AddHook(FrameStage::EndOfFrame, hook_order::kStageEnd, [this] {
    Play(true);
    if (Time::frameCount() < lastFrame_) return;
    reachedEnd_ = true;
    engine_.RequestStop();
  });
  // Made between two frames (before the first, in a run): what came there goes now.
  Play(true);
  if (Time::frameCount() >= lastFrame_) {
    reachedEnd_ = true;
    engine_.RequestStop();
  }
}

InputReplayer::~InputReplayer() {
  Input::SetTap({});
  KeyPresses::SetTap({});
  // The hooks capture this and must not outlive it; engine_ is used only while it is still the
  // current engine.
  if (Engine::TryCurrent() == &engine_) {
    engine_.RemoveHook(playHook_);
    engine_.RemoveHook(endHook_);
  }
}

void InputReplayer::Play(bool afterInput) {
  // Events of earlier points (a replayer made after the run began) go at once, in order.
  const auto due = [&](const InputRecording::Event& e) {
    const int now = Time::frameCount();
    // In frame 5, Play(false) takes events of frame 4 and those of frame 5 without afterInput; the
    // rest of frame 5 waits for Play(true).
    return e.frame < now || (e.frame == now && (afterInput || !e.afterInput));
  };
  while (next_ < recording_.events.size() && due(recording_.events[next_])) {
    const InputRecording::Event& e = recording_.events[next_++];
    if (e.kind == InputRecording::EventKind::Screen) {
      ApplyScreen(e.screen);
      continue;
    }
    pushing_ = true;
    if (e.kind == InputRecording::EventKind::Key) {
      KeyPresses::Raise(e.key);
    } else {
      Input::Push(e.pointer);
    }
    pushing_ = false;
  }
}

void InputReplayer::ApplyScreen(const RecordedScreen& s) {
  Window* window = Window::Current();
  bool raised = false;
  if (!window) {
    Screen::SetSize(s.width, s.height);
  } else if (window->width() != s.width || window->height() != s.height) {
    try {
      window->Resize(s.width, s.height);  // raises Resized
      raised = true;
    } catch (const std::exception& e) {
      Log::Warning(std::string("Replay: the window cannot take the recorded size: ") + e.what());
    }
  }
  // Taken after the resize, from the size the screen really has, which may not be the recorded
  // one.
  const Rect whole{0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  if (s.safeArea == whole) {
    Screen::ClearSafeArea();
  } else {
    try {
      Screen::SetSafeArea(s.safeArea);
    } catch (const std::exception&) {
      // Only where the window's size differs from the recorded one: warned below.
    }
  }
  if (!raised) WindowEvents::Raise(WindowEvent::Resized);
  const bool same = Screen::width() == s.width && Screen::height() == s.height && Screen::safeArea() == s.safeArea;
  // One warning per replayer, however many screen changes differ.
  if (!same && !screenWarned_) {
    screenWarned_ = true;
    Log::Warning("Replay: the screen is " + SizeText(Screen::width(), Screen::height()) + " where the recording's was " +
                 SizeText(s.width, s.height) + ": the replay may end differently");
  }
}

}  // namespace engine
