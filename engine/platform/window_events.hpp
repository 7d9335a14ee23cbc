#pragma once
// Application lifecycle events: focus, background, resize and quit. Raised by the window as SDL reports
// them, and by the app itself at the end of a headless run (Quit), so that services such as the
// preference store can flush whatever the platform is doing. RequestQuit is the one quit request of the
// platform: a window close, the system ending the app, SIGTERM and SIGINT all end the run through it.
//
// Listeners run synchronously in subscription order; subscribing or unsubscribing inside a notification
// is safe (a listener added during a notification first hears the next event).
//
// The listeners belong to the engine run (RunState): a run starts with none, and what is still
// subscribed when it ends goes with it. Between runs Subscribe throws std::logic_error, Raise tells
// nobody and Unsubscribe has nothing to do. Ids are unique in the process, so one kept from an earlier
// run never names a listener of a later one.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

enum class WindowEvent {
  FocusLost,
  FocusGained,
  EnteredBackground,  // the app went to the background (phones) or the window was minimised
  EnteredForeground,
  Resized,            // Screen already holds the new size
  Quit,               // the last event before the app ends
};

class WindowEvents {
 public:
  using ListenerId = std::uint64_t;
  using Listener = std::function<void(WindowEvent)>;

  static ListenerId Subscribe(Listener listener);
  static void Unsubscribe(ListenerId id);
  static void Raise(WindowEvent event);
  static std::size_t listenerCount();

  // Logs "Quit requested (<reason>).", raises Quit (the preference store saves) and asks the engine to
  // stop after the current frame (Engine::RequestStop), so that its owner shuts down in order. Asked
  // again while the engine is stopping, it does nothing.
  static void RequestQuit(Engine& engine, std::string_view reason);

 private:
  struct State;
};

}  // namespace engine
