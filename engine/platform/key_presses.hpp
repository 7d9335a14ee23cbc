#pragma once
// Presses of keyboard keys in the window, by SDL's key name ("F3", "G", "Space"), for developer switches
// such as debug views; the game itself is played with pointers only. The first subscriber installs a
// watch on SDL's event queue, so a press reaches listeners while the window pumps its events (on the
// main thread, in the platform stage of the frame); held-key repeats are not presses.
//
// Listeners run synchronously in subscription order; subscribing or unsubscribing inside a notification
// is safe (a listener added during a notification first hears the next press).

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
  static void SetTap(Tap tap) { tap_ = std::move(tap); }
  static bool HasTap() { return static_cast<bool>(tap_); }
  static std::size_t listenerCount();
  // Puts a press of the named key into SDL's event queue, as the keyboard would (tests, replays); false
  // when SDL knows no key of that name or has no event queue.
  static bool PushToEventQueue(std::string_view key, bool repeat = false);

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool removed;
  };
  static void InstallWatch();
  static inline std::vector<Entry> listeners_;
  static inline ListenerId nextId_ = 1;
  static inline int raising_ = 0;
  static inline bool watching_ = false;
  static inline Tap tap_;
};

}  // namespace engine
