#include "engine/platform/window_events.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

WindowEvents::ListenerId WindowEvents::Subscribe(Listener listener) {
  ListenerId id = nextId_++;
  listeners_.push_back({id, std::move(listener), false});
  return id;
}

void WindowEvents::Unsubscribe(ListenerId id) {
  for (auto& e : listeners_)
    if (e.id == id) e.removed = true;
  if (raising_ == 0)
    std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
}

void WindowEvents::Raise(WindowEvent event) {
  ++raising_;
  // Index loop with a fixed end: listeners added meanwhile wait for the next event.
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (listeners_[i].removed) continue;
    Listener fn = listeners_[i].fn;  // copy: the vector may grow inside the call
    fn(event);
  }
  if (--raising_ == 0) std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
}

std::size_t WindowEvents::listenerCount() {
  return static_cast<std::size_t>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return !e.removed; }));
}

void WindowEvents::RequestQuit(Engine& engine, std::string_view reason) {
  if (engine.stopRequested()) return;
  Log::Info("Quit requested (" + std::string(reason) + ").");
  Raise(WindowEvent::Quit);
  engine.RequestStop();
}

}  // namespace engine
