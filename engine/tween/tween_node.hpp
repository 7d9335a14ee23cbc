#pragma once
// What the tween service drives: a tween or a sequence, positioned by the time since it started. Shared
// (reference counted) by the service, the Tween/Sequence handles and their Disposables.

#include <cstddef>
#include <functional>
#include <memory>
#include <new>

#include "engine/async/task.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/disposable_target.hpp"
#include "engine/tween/ease.hpp"

namespace engine::detail {

class TweenNode : public DisposableTarget {
 public:
  bool done() const { return done_; }
  // Moves to `position` seconds since the start (delay included); finishes at TotalDuration().
  virtual void SeekTo(double position) = 0;
  virtual double TotalDuration() const = 0;
  // Jumps to the end as if the time had run out (end values, callbacks, completion).
  void Finish() {
    if (!done_) SeekTo(TotalDuration());
  }
  // Stops where it is: no more updates, no completion callback; an awaited completion is cancelled.
  // Every way a node ends without completing comes here (Kill, its link gone, disposal, an exception),
  // so a sequence overrides it to stop what it drives as well.
  virtual void Kill() noexcept {
    if (done_) return;
    done_ = true;
    if (completion_) completion_->TrySetCanceled();
  }
  void DisposeEntry(std::uint64_t) noexcept override { Kill(); }

  Task<> Completion() {
    if (!completion_) {
      completion_ = std::make_unique<TaskCompletionSource<>>();
      if (done_) completion_->TrySetCanceled();
    }
    return completion_->GetTask();
  }

  // Settings, read by the service and by sequences.
  double position = 0.0;
  int startFrame = 0;
  bool unscaled = false;
  bool inSequence = false;
  bool linked = false;
  Ref<Object> link;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;

 protected:
  // Marks the node finished, then runs the completion callback and resumes awaiters. The node did reach
  // its end, so awaiters are resumed even when the callback throws; the exception goes on to the caller.
  void Complete() {
    done_ = true;
    try {
      if (onComplete) onComplete();
    } catch (...) {
      Resolve();
      throw;
    }
    Resolve();
  }

 private:
  void Resolve() {
    if (completion_) completion_->TrySetResult();
  }

  bool done_ = false;
  std::unique_ptr<TaskCompletionSource<>> completion_;
};

// A value moved from where it is at the start towards `end` through a getter/setter pair.
class ValueTween : public TweenNode {
 public:
  Ease ease = Ease::OutQuad;
  double duration = 0.0;
  double delay = 0.0;

  double TotalDuration() const override { return delay + duration; }
  void SeekTo(double pos) override {
    if (done()) return;
    position = pos;
    if (pos < delay) return;
    if (!begun_) {
      begun_ = true;
      Begin();
    }
    const double linear = duration > 0.0 ? (pos - delay) / duration : 1.0;
    const bool end = linear >= 1.0 - 1e-9;
    Apply(end ? 1.f : EaseValue(ease, static_cast<float>(linear)), end);
    if (onUpdate) onUpdate();
    if (end && !done()) Complete();
  }

 protected:
  // Reads the start value.
  virtual void Begin() = 0;
  // Sets the value at eased progress e; `end` sets the end value exactly.
  virtual void Apply(float e, bool end) = 0;

 private:
  bool begun_ = false;
};

// Nodes of one value type come from a free list of their own: a game that starts a tween every frame
// (a highlight following the aim) allocates nothing once the list holds as many nodes as are alive at
// once. Main thread only, like everything the tween service drives; memory is kept for reuse.
template <class T>
class TypedTween final : public ValueTween {
 public:
  TypedTween(std::function<T()> getter, std::function<void(T)> setter, T end)
      : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

  static void* operator new(std::size_t size) {
    if (size == sizeof(TypedTween) && free_) {
      FreeBlock* block = free_;
      free_ = block->next;
      --freeCount_;
      return block;
    }
    return ::operator new(size);
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size != sizeof(TypedTween)) {
      ::operator delete(p);
      return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free_;
    free_ = block;
    ++freeCount_;
  }
  // Nodes of this type kept for reuse (tests).
  static std::size_t PooledCount() { return freeCount_; }

 private:
  void Begin() override { from_ = getter_(); }
  void Apply(float e, bool end) override { setter_(end ? end_ : from_ + (end_ - from_) * e); }

  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T from_{};
  T end_;

  struct FreeBlock {
    FreeBlock* next;
  };
  static inline FreeBlock* free_ = nullptr;
  static inline std::size_t freeCount_ = 0;
};

}  // namespace engine::detail
