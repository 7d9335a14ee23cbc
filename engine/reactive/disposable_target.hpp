#pragma once
// What a Disposable ends: a subscriber list, a timer, a tween. Reference counted without atomics (main
// thread only): the owner of the subscriptions holds one reference and every Disposable another, so a
// Disposable that outlives its stream still points at valid memory and disposing it is a no-op.

#include <cstdint>
#include <utility>

namespace engine::detail {

class DisposableTarget {
 public:
  DisposableTarget(const DisposableTarget&) = delete;
  DisposableTarget& operator=(const DisposableTarget&) = delete;

  void AddRef() noexcept { ++refs_; }
  void Release() noexcept {
    if (--refs_ == 0) OnUnreferenced();
  }
  // Ends the entry `id`; safe to call more than once and from inside a notification.
  virtual void DisposeEntry(std::uint64_t id) noexcept = 0;

 protected:
  DisposableTarget() = default;
  virtual ~DisposableTarget() = default;
  // Default: delete. A subscriber list in the middle of a notification defers it.
  virtual void OnUnreferenced() noexcept { delete this; }
  std::uint32_t refs() const noexcept { return refs_; }

 private:
  std::uint32_t refs_ = 0;
};

// Owning handle to a target (one reference).
template <class T>
class TargetPtr {
 public:
  TargetPtr() = default;
  explicit TargetPtr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  TargetPtr(const TargetPtr& o) noexcept : TargetPtr(o.p_) {}
  TargetPtr(TargetPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  TargetPtr& operator=(TargetPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~TargetPtr() { Reset(); }
  void Reset() noexcept {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace engine::detail
