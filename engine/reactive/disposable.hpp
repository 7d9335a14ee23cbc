#pragma once
// Disposable: the handle of a subscription, a timer, a frame stream, a routine or a tween.
//
// Contract: a Disposable is move-only and owns what it refers to. Dispose() ends it, and so does the
// destruction of the handle (like a scoped connection), so a subscription never outlives the object
// that holds its handle. Keep the handle for as long as the subscription must live: normally in a
// SubscriptionBag tied to a lifetime (`stream.Subscribe(fn).AddTo(bag)`). Ignoring the returned handle
// ends the subscription at once, which is why it is [[nodiscard]].
//
// Dispose() is idempotent, safe inside a notification (the subscriber is not called afterwards) and
// safe after the stream or service behind it is gone. Assigning to a Disposable disposes what it held.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/reactive/disposable_target.hpp"

namespace engine {

class SubscriptionBag;

class [[nodiscard]] Disposable {
 public:
  Disposable() noexcept = default;
  // Takes a new reference to `target` for entry `id`.
  Disposable(detail::DisposableTarget* target, std::uint64_t id) noexcept : target_(target), id_(id) {
    if (target_) target_->AddRef();
  }
  Disposable(Disposable&& other) noexcept
      : target_(std::exchange(other.target_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  Disposable& operator=(Disposable&& other) noexcept {
    if (this != &other) {
      Dispose();
      target_ = std::exchange(other.target_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Disposable(const Disposable&) = delete;
  Disposable& operator=(const Disposable&) = delete;
  ~Disposable() { Dispose(); }

  void Dispose() noexcept {
    if (!target_) return;
    detail::DisposableTarget* t = std::exchange(target_, nullptr);
    t->DisposeEntry(id_);
    t->Release();
  }
  // True once disposed (or when it never held anything).
  bool IsEmpty() const noexcept { return target_ == nullptr; }

  // Moves this handle into the bag.
  void AddTo(SubscriptionBag& bag) &&;

  // Runs `action` once, on the first Dispose() (or destruction).
  static Disposable FromAction(std::function<void()> action);

 private:
  detail::DisposableTarget* target_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace engine
