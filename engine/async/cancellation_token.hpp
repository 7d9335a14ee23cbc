#pragma once
// CancellationToken: the listening side of a CancellationSource. Copies are cheap and may outlive their
// source; a default token is never cancelled.
//
// Register(fn) runs fn when the source is cancelled, synchronously inside Cancel(), in the order of
// registration; on a token that is already cancelled it runs fn at once. The returned registration is
// move-only and unregisters on destruction. Registering or unregistering from inside a callback is
// safe: a callback unregistered during Cancel() that has not run yet will not run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class CancellationSource;
class CancellationRegistration;

namespace detail {
struct CancellationState {
  struct Entry {
    std::uint64_t id;
    std::function<void()> fn;
  };
  std::vector<Entry> callbacks;
  std::uint64_t nextId = 1;
  bool canceled = false;

  void Unregister(std::uint64_t id) noexcept;
};
}  // namespace detail

class CancellationToken {
 public:
  // A token that never cancels.
  CancellationToken() = default;

  bool IsCancellationRequested() const { return state_ && state_->canceled; }
  bool CanBeCanceled() const { return state_ != nullptr; }
  // Callbacks registered and still waiting for a cancel.
  std::size_t registrationCount() const { return state_ ? state_->callbacks.size() : 0; }
  // Throws OperationCanceledError when cancelled.
  void ThrowIfCancellationRequested() const;

  [[nodiscard]] CancellationRegistration Register(std::function<void()> fn) const;

 private:
  friend class CancellationSource;
  // Shared with the source and every other token: tokens outlive sources.
  explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::CancellationState> state_;
};

class [[nodiscard]] CancellationRegistration {
 public:
  CancellationRegistration() = default;
  CancellationRegistration(CancellationRegistration&& other) noexcept;
  CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
  CancellationRegistration(const CancellationRegistration&) = delete;
  CancellationRegistration& operator=(const CancellationRegistration&) = delete;
  ~CancellationRegistration() { Unregister(); }

  void Unregister() noexcept;

 private:
  friend class CancellationToken;
  CancellationRegistration(std::weak_ptr<detail::CancellationState> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}
  std::weak_ptr<detail::CancellationState> state_;
  std::uint64_t id_ = 0;
};

}  // namespace engine
