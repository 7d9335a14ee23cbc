#include "engine/reactive/disposable.hpp"

#include "engine/reactive/subscription_bag.hpp"

namespace engine {
namespace {

class ActionTarget final : public detail::DisposableTarget {
 public:
  explicit ActionTarget(std::function<void()> action) : action_(std::move(action)) {}
  void DisposeEntry(std::uint64_t) noexcept override {
    // Moved out first: the action may release the last reference to this target.
    if (auto action = std::move(action_)) {
      action_ = nullptr;
      action();
    }
  }

 private:
  std::function<void()> action_;
};

}  // namespace

void Disposable::AddTo(SubscriptionBag& bag) && { bag.Add(std::move(*this)); }

Disposable Disposable::FromAction(std::function<void()> action) {
  if (!action) return {};
  return Disposable(new ActionTarget(std::move(action)), 0);
}

}  // namespace engine
