#include "engine/platform/key_presses.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace engine {

namespace {
int OnSdlEvent(void* /*userdata*/, SDL_Event* event) {
  if (event->type == SDL_KEYDOWN && !event->key.repeat) KeyPresses::Raise(SDL_GetKeyName(event->key.keysym.sym));
  return 0;
}
}  // namespace

void KeyPresses::InstallWatch() {
  if (watching_) return;
  watching_ = true;
  SDL_AddEventWatch(&OnSdlEvent, nullptr);
}

KeyPresses::ListenerId KeyPresses::Subscribe(Listener listener) {
  InstallWatch();
  ListenerId id = nextId_++;
  listeners_.push_back({id, std::move(listener), false});
  return id;
}

void KeyPresses::Unsubscribe(ListenerId id) {
  for (auto& e : listeners_)
    if (e.id == id) e.removed = true;
  if (raising_ == 0) std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
}

void KeyPresses::Raise(std::string_view key) {
  if (tap_ && !tap_(key)) return;
  ++raising_;
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (listeners_[i].removed) continue;
    Listener fn = listeners_[i].fn;  // copy: the vector may grow inside the call
    fn(key);
  }
  if (--raising_ == 0) std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
}

bool KeyPresses::PushToEventQueue(std::string_view key, bool repeat) {
  if (!SDL_WasInit(SDL_INIT_EVENTS) && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
  const SDL_Keycode code = SDL_GetKeyFromName(std::string(key).c_str());
  if (code == SDLK_UNKNOWN) return false;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = code;
  e.key.repeat = repeat ? 1 : 0;
  return SDL_PushEvent(&e) == 1;
}

std::size_t KeyPresses::listenerCount() {
  return static_cast<std::size_t>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return !e.removed; }));
}

}  // namespace engine
