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
  // One item (a pooled object's bag, filled on every enable and cleared on every disable): taken out
  // alone, so that the bag keeps its storage and the next fill does not allocate. Nothing of the bag is
  // touched after a disposal, which may end its owner.
  if (items_.size() == 1) {
    Disposable only = std::move(items_.front());
    items_.clear();
    only.Dispose();
    return;
  }
  std::vector<Disposable> items = std::move(items_);
  items_.clear();
  for (auto& d : items) d.Dispose();
}

void SubscriptionBag::Dispose() noexcept {
  disposed_ = true;
  Clear();
}

}  // namespace engine
