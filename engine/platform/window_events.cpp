#include "engine/platform/window_events.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/run_state.hpp"

namespace engine {

namespace {
// Names a listener, not a run: unique across runs so that a stale id never matches.
WindowEvents::ListenerId NextListenerId() {
  static WindowEvents::ListenerId last = 0;
  return ++last;
}
}  // namespace

struct WindowEvents::State {
  struct Entry {
    ListenerId id;
    Listener fn;
    bool removed;
  };
  std::vector<Entry> listeners;
  int raising = 0;
};

WindowEvents::ListenerId WindowEvents::Subscribe(Listener listener) {
  State& s = RunState<State>::Get();
  ListenerId id = NextListenerId();
  s.listeners.push_back({id, std::move(listener), false});
  return id;
}

void WindowEvents::Unsubscribe(ListenerId id) {
  State* s = RunState<State>::Find();
  if (!s) return;
  for (auto& e : s->listeners)
    if (e.id == id) e.removed = true;
  if (s->raising == 0)
    std::erase_if(s->listeners, [](const State::Entry& e) { return e.removed; });
}

void WindowEvents::Raise(WindowEvent event) {
  State* s = RunState<State>::Find();
  if (!s) return;
  ++s->raising;
  // Index loop with a fixed end: listeners added meanwhile wait for the next event.
  const std::size_t n = s->listeners.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (s->listeners[i].removed) continue;
    Listener fn = s->listeners[i].fn;  // copy: the vector may grow inside the call
    fn(event);
  }
  if (--s->raising == 0) std::erase_if(s->listeners, [](const State::Entry& e) { return e.removed; });
}

std::size_t WindowEvents::listenerCount() {
  const State& s = RunState<State>::Read();
  return static_cast<std::size_t>(
      std::count_if(s.listeners.begin(), s.listeners.end(), [](const State::Entry& e) { return !e.removed; }));
}

void WindowEvents::RequestQuit(Engine& engine, std::string_view reason) {
  if (engine.stopRequested()) return;
  Log::Info("Quit requested (" + std::string(reason) + ").");
  Raise(WindowEvent::Quit);
  engine.RequestStop();
}

}  // namespace engine
