#include "engine/reactive/subscription_bag.hpp"

namespace engine {

void SubscriptionBag::Add(Disposable disposable) {
  if (disposed_) {
    disposable.Dispose();
    return;
  }
  if (!disposable.IsEmpty()) items_.push_back(std::move(disposable));
}

void SubscriptionBag::Clear() noexcept {
  // Taken out first: a disposal may add to this bag or clear it again.
  std::vector<Disposable> items = std::move(items_);
  items_.clear();
  for (auto& d : items) d.Dispose();
}

void SubscriptionBag::Dispose() noexcept {
  disposed_ = true;
  Clear();
}

}  // namespace engine
