#pragma once
// SubscriptionBag: owns disposables and ends them all at once.
//
// Clear() disposes everything held, in the order it was added, and leaves the bag ready to be filled
// again. Dispose() does the same and closes the bag: whatever is added afterwards is disposed at once.
// Destroying the bag disposes what it holds. Adding to or clearing the bag from inside one of its own
// disposals is safe: what is added during a Clear() stays in the bag.

#include <cstddef>
#include <vector>

#include "engine/reactive/disposable.hpp"

namespace engine {

class SubscriptionBag {
 public:
  SubscriptionBag() = default;
  SubscriptionBag(const SubscriptionBag&) = delete;
  SubscriptionBag& operator=(const SubscriptionBag&) = delete;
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
