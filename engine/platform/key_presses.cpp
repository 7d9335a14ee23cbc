/*
 * Passes key presses from SDL's event watch to the listeners subscribed in the current run. The
 * watch callback drops repeats and calls Raise, which asks the tap first and then walks the
 * listeners. Subscribe, Unsubscribe and Raise share one State, where removal during a notification
 * only marks an entry and the erase waits until no Raise is running.
 */
#include "engine/platform/key_presses.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/run_state.hpp"

namespace engine {

namespace {
int OnSdlEvent(void* /*userdata*/, SDL_Event* event) {
  if (event->type == SDL_KEYDOWN && !event->key.repeat) KeyPresses::Raise(SDL_GetKeyName(event->key.keysym.sym));
  return 0;
}

// Names a listener, not a run: unique across runs so that a stale id never matches.
KeyPresses::ListenerId NextListenerId() {
  static KeyPresses::ListenerId last = 0;
  return ++last;
}
}  // namespace

struct KeyPresses::State {
  struct Entry {
    ListenerId id;
    Listener fn;
    bool removed;
  };
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // The watch leaves with the run (SDL drops every watch itself when its event loop stops; removing one
  // that is gone is harmless).
  ~State() {
    if (watching) SDL_DelEventWatch(&OnSdlEvent, nullptr);
  }
  void InstallWatch() {
    if (watching) return;
    watching = true;
    SDL_AddEventWatch(&OnSdlEvent, nullptr);
  }

  std::vector<Entry> listeners;
  // Depth of Raise calls under way, since a listener may raise another key: at 2, the inner call
  // leaves marked entries for the outer one to erase.
  int raising = 0;
  bool watching = false;
  Tap tap;
};

void KeyPresses::SetTap(Tap tap) { RunState<State>::Get().tap = std::move(tap); }
bool KeyPresses::HasTap() { return static_cast<bool>(RunState<State>::Read().tap); }

KeyPresses::ListenerId KeyPresses::Subscribe(Listener listener) {
  State& s = RunState<State>::Get();
  s.InstallWatch();
  ListenerId id = NextListenerId();
  s.listeners.push_back({id, std::move(listener), false});
  return id;
}

void KeyPresses::Unsubscribe(ListenerId id) {
  State* s = RunState<State>::Find();
  if (!s) return;
  for (auto& e : s->listeners)
    if (e.id == id) e.removed = true;
  if (s->raising == 0) std::erase_if(s->listeners, [](const State::Entry& e) { return e.removed; });
}

void KeyPresses::Raise(std::string_view key) {
  State* s = RunState<State>::Find();
  if (!s) return;
  if (s->tap && !s->tap(key)) return;
  ++s->raising;
  // Entries are only appended or marked while raising is above 0, so indexes stay valid; with n
  // taken first, listeners added during the loop are passed over.
  const std::size_t n = s->listeners.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (s->listeners[i].removed) continue;
    Listener fn = s->listeners[i].fn;  // copy: the vector may grow inside the call
    fn(key);
  }
  if (--s->raising == 0) std::erase_if(s->listeners, [](const State::Entry& e) { return e.removed; });
}

bool KeyPresses::PushToEventQueue(std::string_view key, bool repeat) {
  if (!SDL_WasInit(SDL_INIT_EVENTS) && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
  const SDL_Keycode code = SDL_GetKeyFromName(std::string(key).c_str());
  if (code == SDLK_UNKNOWN) return false;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = code;
  e.key.repeat = repeat ? 1 : 0;
  // SDL runs its watches while adding the event, so listeners can hear the press before this
  // returns. A result of 1 means queued, 0 filtered out, negative an error.
  return SDL_PushEvent(&e) == 1;
}

std::size_t KeyPresses::listenerCount() {
  const State& s = RunState<State>::Read();
  // Entries marked removed but not yet erased do not count.
  return static_cast<std::size_t>(
      std::count_if(s.listeners.begin(), s.listeners.end(), [](const State::Entry& e) { return !e.removed; }));
}

}  // namespace engine
