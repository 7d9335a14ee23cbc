#pragma once
// Presses of keyboard keys in the window, by SDL's key name ("F3", "G", "Space"), for developer switches
// such as debug views; the game itself is played with pointers only. The first subscriber installs a
// watch on SDL's event queue, so a press reaches listeners while the window pumps its events (on the
// main thread, in the platform stage of the frame); held-key repeats are not presses.
//
// Listeners run synchronously in subscription order; subscribing or unsubscribing inside a notification
// is safe (a listener added during a notification first hears the next press).
//
// The listeners, the tap and the watch belong to the engine run (RunState): a run starts with none, and
// the watch leaves SDL's queue as the run ends. Between runs Subscribe and SetTap throw
// std::logic_error, Raise tells nobody and Unsubscribe has nothing to do. Ids are unique in the process,
// so one kept from an earlier run never names a listener of a later one.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class KeyPresses {
 public:
  using ListenerId = std::uint64_t;
  using Listener = std::function<void(std::string_view key)>;

  static ListenerId Subscribe(Listener listener);
  static void Unsubscribe(ListenerId id);
  // Tells every listener of a press (the event watch calls it; tests may too).
  static void Raise(std::string_view key);
  // A recorder or a replayer sits here as it does on Input (Input::SetTap): the tap sees every press
  // before the listeners and returns false to refuse it (a replay in a window keeps the live keyboard
  // out). One tap at a time; an empty function removes it.
  using Tap = std::function<bool(std::string_view key)>;
  static void SetTap(Tap tap);
  static bool HasTap();
  static std::size_t listenerCount();
  // Puts a press of the named key into SDL's event queue, as the keyboard would (tests, replays); false
  // when SDL knows no key of that name or has no event queue.
  static bool PushToEventQueue(std::string_view key, bool repeat = false);

 private:
  struct State;
};

}  // namespace engine
