#include "engine/async/cancellation_source.hpp"

namespace engine {

CancellationSource::CancellationSource() : state_(std::make_shared<detail::CancellationState>()) {}

void CancellationSource::Cancel() {
  if (!state_ || state_->canceled) return;
  // Keeps the state alive should a callback destroy this source.
  auto state = state_;
  state->canceled = true;
  // Registrations made from now on run at once, so the list only shrinks; it is walked by index
  // because a callback may unregister others (their entries are emptied, not erased).
  for (std::size_t i = 0; i < state->callbacks.size(); ++i) {
    std::function<void()> fn = std::move(state->callbacks[i].fn);
    state->callbacks[i].fn = nullptr;
    if (fn) fn();
  }
  state->callbacks.clear();
}

}  // namespace engine
