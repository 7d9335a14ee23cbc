/*
 * Runs tweens and callbacks on one shared timeline. The Sequence handle edits a SequenceNode:
 * Append, Join and Insert choose a start time and pass it to Place, which keeps the items sorted
 * and end up to date. SeekTo walks the items up to a position, moves each tween to its local time
 * and fires each callback once. On a handle without a node the edits do nothing.
 */
#include "engine/tween/sequence.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/tween/tween_service.hpp"

namespace engine {
namespace detail {

class SequenceNode final : public TweenNode {
 public:
  struct Item {
    double at;
    TargetPtr<ValueTween> tween;
    std::function<void()> callback;
    bool fired = false;
  };

  double TotalDuration() const override { return end; }

  void Kill() noexcept override {
    if (done()) return;
    TweenNode::Kill();
    // By index, each held while it is killed: a resumed awaiter may edit the timeline.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (TargetPtr<ValueTween> t = items[i].tween) t->Kill();
    for (std::size_t i = 0; i < later.size(); ++i)
      if (TargetPtr<ValueTween> t = later[i].tween) t->Kill();
  }

  void SeekTo(double pos) override {
    if (done()) return;
    position = pos;
    // Callbacks may add to the sequence: what they add waits in `later` until this step is over.
    seeking_ = true;
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count && !done(); ++i) {
      // Items are sorted, so the first one still ahead ends the walk. The slack takes up rounding:
      // 0.1 + 0.2 is slightly over 0.3 in doubles, yet an item there runs at position 0.3.
      if (items[i].at > pos + kSlack) break;
      if (items[i].tween) {
        TargetPtr<ValueTween> t = items[i].tween;
        // Clamped to the tween's length: at position 2, a tween of 0.5 placed at 1 gets 0.5, so a
        // long step still lands on its end.
        t->SeekTo(std::min(pos - items[i].at, t->TotalDuration()));
      } else if (!items[i].fired) {
        // Marked before the call, so that a callback leading back into SeekTo is not run twice.
        items[i].fired = true;
        if (items[i].callback) items[i].callback();
      }
    }
    // Cleared first, or Place would push into `later` while it is being read. Placing comes before
    // the completion test, so an item added by the last callback can extend end and keep the
    // sequence running.
    seeking_ = false;
    for (auto& item : later) Place(item.at, std::move(item.tween), std::move(item.callback));
    later.clear();
    if (done()) return;
    if (onUpdate) onUpdate();
    if (pos + kSlack >= end && !done()) Complete();
  }

  void Place(double at, TargetPtr<ValueTween> tween, std::function<void()> callback) {
    if (seeking_) {
      later.push_back(Item{at, std::move(tween), std::move(callback)});
      return;
    }
    if (tween) {
      tween->inSequence = true;
      end = std::max(end, at + tween->TotalDuration());
      // Join starts here. Callbacks leave it alone, so a Join after AppendCallback still lines up
      // with the last tween placed.
      lastStart = at;
    } else {
      end = std::max(end, at);
    }
    auto pos = std::upper_bound(items.begin(), items.end(), at, [](double v, const Item& it) { return v < it.at; });
    items.insert(pos, Item{at, std::move(tween), std::move(callback)});
  }

  // Timeline: sorted by time, equal times in insertion order.
  std::vector<Item> items;
  double end = 0.0;
  double cursor = 0.0;  // where Append goes
  double lastStart = 0.0;

 private:
  static constexpr double kSlack = 1e-9;
  std::vector<Item> later;
  bool seeking_ = false;
};

}  // namespace detail

namespace {
void CheckTime(double at, const char* name) {
  // The negated test refuses NaN too, which would break the sorted order.
  if (!(at >= 0.0)) throw std::invalid_argument(std::string(name) + ": a sequence time cannot be negative");
}
}  // namespace

detail::SequenceNode* Sequence::Node() const { return static_cast<detail::SequenceNode*>(node_.get()); }

// A sequence left empty has end 0 and so completes at its first step.
Sequence Sequence::Create() {
  auto& service = detail::TweenService::Require("Sequence::Create");
  Sequence s;
  s.node_ = detail::TargetPtr<detail::TweenNode>(new detail::SequenceNode());
  service.Add(s.node_);
  return s;
}

Sequence& Sequence::Append(const Tween& tween) {
  if (node_ && tween.node_) {
    Node()->Place(Node()->cursor, tween.node_, nullptr);
    Node()->cursor += tween.node_->TotalDuration();
  }
  return *this;
}

// Append A of 1 s, then Join B of 2 s: both start at 0 and the cursor moves to 2, where the next
// Append begins.
Sequence& Sequence::Join(const Tween& tween) {
  if (node_ && tween.node_) {
    const double at = Node()->lastStart;
    Node()->Place(at, tween.node_, nullptr);
    Node()->cursor = std::max(Node()->cursor, at + tween.node_->TotalDuration());
  }
  return *this;
}

Sequence& Sequence::Insert(double at, const Tween& tween) {
  CheckTime(at, "at");
  // The cursor stays, so a later Append may overlap this tween; a Join after it starts at the same
  // time.
  if (node_ && tween.node_) Node()->Place(at, tween.node_, nullptr);
  return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
  CheckTime(seconds, "seconds");
  if (node_) {
    Node()->cursor += seconds;
    // end moves too, so that an interval at the tail still delays completion.
    Node()->end = std::max(Node()->end, Node()->cursor);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (node_) Node()->Place(Node()->cursor, {}, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(double at, std::function<void()> fn) {
  CheckTime(at, "at");
  if (node_) Node()->Place(at, {}, std::move(fn));
  return *this;
}

Sequence& Sequence::SetUnscaled(bool unscaled) {
  if (node_) Node()->unscaled = unscaled;
  return *this;
}

Sequence& Sequence::SetLink(Object& owner) {
  if (node_) {
    Node()->link = Ref<Object>(&owner);
    Node()->linked = true;
  }
  return *this;
}

Sequence& Sequence::OnUpdate(std::function<void()> fn) {
  if (node_) Node()->onUpdate = std::move(fn);
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> fn) {
  if (node_) Node()->onComplete = std::move(fn);
  return *this;
}

void Sequence::Kill(bool complete) {
  if (!node_) return;
  if (complete) {
    Node()->Finish();
  } else {
    Node()->Kill();
  }
}

bool Sequence::IsActive() const { return node_ && !Node()->done(); }
double Sequence::Duration() const { return node_ ? Node()->end : 0.0; }
Disposable Sequence::AsDisposable() const { return node_ ? Disposable(node_.get(), 0) : Disposable(); }
Task<> Sequence::AwaitCompletion() const {
  // Without a node there is nothing to complete, so the awaiter gets a canceled task.
  if (!node_) return Task<>::FromCanceled();
  return Node()->Completion();
}

}  // namespace engine
