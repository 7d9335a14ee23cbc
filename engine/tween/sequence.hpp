#pragma once
// Sequence: a timeline of tweens, pauses and callbacks played as one, from the tween hook.
//
//   Sequence::Create()
//       .Append(Tween::To(getX, setX, 1.f, 0.5))     // 0.0 .. 0.5
//       .AppendInterval(0.25)                         // 0.5 .. 0.75
//       .AppendCallback([] { Sound::Play(...); })     // at 0.75
//       .InsertCallback(0.1, [] { ... });             // at 0.1
//
// Times are seconds from the start of the sequence. Append places an item at the current end, Join at
// the start of the previously appended tween, Insert at a given time. Items due in the same step run in
// time order (insertion order for equal times); a callback runs once, when the time reaches it. A tween
// placed in a sequence is driven by it (its own delay still applies, its own time setting does not): add
// it right after creating it. Like a tween, a sequence plays on without its handle; Kill(true) runs
// everything left at once, in order. Without an engine: std::logic_error.

#include <functional>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/object.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/reactive/disposable_target.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

namespace detail {
class SequenceNode;
}

class Sequence {
 public:
  Sequence() = default;
  static Sequence Create();

  Sequence& Append(const Tween& tween);
  Sequence& Join(const Tween& tween);
  Sequence& Insert(double at, const Tween& tween);
  Sequence& AppendInterval(double seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(double at, std::function<void()> fn);

  Sequence& SetUnscaled(bool unscaled = true);
  Sequence& SetLink(Object& owner);
  Sequence& OnUpdate(std::function<void()> fn);
  Sequence& OnComplete(std::function<void()> fn);

  void Kill(bool complete = false);
  bool IsActive() const;
  double Duration() const;
  Disposable AsDisposable() const;
  Task<> AwaitCompletion() const;

 private:
  detail::SequenceNode* Node() const;
  // The node is a SequenceNode, private to sequence.cpp.
  detail::TargetPtr<detail::TweenNode> node_;
};

}  // namespace engine
