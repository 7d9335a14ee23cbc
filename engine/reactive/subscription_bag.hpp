#pragma once
// SubscriptionBag: owns disposables and ends them all at once.
//
// Clear() disposes everything held, in the order it was added, and leaves the bag ready to be filled
// again. Dispose() does the same and closes the bag: whatever is added afterwards is disposed at once.
// Destroying the bag disposes what it holds. Adding to or clearing the bag from inside one of its own
// disposals is safe: what is added during a Clear() stays in the bag.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/reactive/disposable.hpp"

namespace engine {

class SubscriptionBag {
 public:
  SubscriptionBag() = default;
  SubscriptionBag(const SubscriptionBag&) = delete;
  SubscriptionBag& operator=(const SubscriptionBag&) = delete;
  // Moving hands the disposables over; the moved-from bag is empty and open.
  SubscriptionBag(SubscriptionBag&& other) noexcept
      : items_(std::move(other.items_)), disposed_(std::exchange(other.disposed_, false)) {
    other.items_.clear();
  }
  // Disposes what this bag held first.
  SubscriptionBag& operator=(SubscriptionBag&& other) noexcept {
    if (this != &other) {
      Clear();
      items_ = std::move(other.items_);
      other.items_.clear();
      disposed_ = std::exchange(other.disposed_, false);
    }
    return *this;
  }
  ~SubscriptionBag() { Clear(); }

  void Add(Disposable disposable);
  SubscriptionBag& operator+=(Disposable disposable) {
    Add(std::move(disposable));
    return *this;
  }
  void Clear() noexcept;
  void Dispose() noexcept;

  bool IsDisposed() const { return disposed_; }
  std::size_t Count() const { return items_.size(); }

 private:
  std::vector<Disposable> items_;
  bool disposed_ = false;
};

}  // namespace engine
