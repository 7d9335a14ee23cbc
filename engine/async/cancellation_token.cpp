#include <algorithm>
#include <utility>

#include "engine/async/cancellation_token.hpp"
#include "engine/async/operation_canceled_error.hpp"

namespace engine {

namespace detail {
void CancellationState::Unregister(std::uint64_t id) noexcept {
  // Ids grow with each registration, so the list is sorted by id. A token that is never cancelled sees
  // a registration per wait, so entries are erased; during Cancel() the entry is only emptied: the walk
  // in progress skips it.
  auto it = std::lower_bound(callbacks.begin(), callbacks.end(), id,
                             [](const Entry& e, std::uint64_t v) { return e.id < v; });
  if (it == callbacks.end() || it->id != id) return;
  // Destroyed after the erase: what the callback holds may unregister others.
  std::function<void()> dropped = std::move(it->fn);
  it->fn = nullptr;
  if (!canceled) callbacks.erase(it);
}
}  // namespace detail

void CancellationToken::ThrowIfCancellationRequested() const {
  if (IsCancellationRequested()) throw OperationCanceledError();
}

CancellationRegistration CancellationToken::Register(std::function<void()> fn) const {
  if (!state_ || !fn) return {};
  if (state_->canceled) {
    fn();
    return {};
  }
  std::uint64_t id = state_->nextId++;
  state_->callbacks.push_back({id, std::move(fn)});
  return CancellationRegistration(state_, id);
}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
  if (this != &other) {
    Unregister();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void CancellationRegistration::Unregister() noexcept {
  if (id_ == 0) return;
  if (auto s = state_.lock()) s->Unregister(id_);
  state_.reset();
  id_ = 0;
}

}  // namespace engine
