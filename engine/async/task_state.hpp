#pragma once
// The shared state behind a Task: status, result or error, and the coroutines waiting for it. A
// coroutine's promise is such a state (it lives in the coroutine frame); a completion source owns a
// free-standing one. Both are reference counted without atomics: tasks live on the main thread.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

enum class TaskStatus : std::uint8_t { Pending, Succeeded, Faulted, Canceled };

namespace detail {

class TaskStateBase {
 public:
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;

  TaskStatus status() const noexcept { return status_; }
  bool done() const noexcept { return status_ != TaskStatus::Pending; }

  void AddRef() noexcept { ++refs_; }
  void Release() noexcept {
    if (--refs_ == 0) Destroy();
  }

  // Queues an awaiter; awaiters are resumed in the order they arrived.
  void AddContinuation(std::coroutine_handle<> h) {
    if (!continuation_) {
      continuation_ = h;
      return;
    }
    if (!more_) more_ = std::make_unique<std::vector<std::coroutine_handle<>>>();
    more_->push_back(h);
  }

  // Rethrows a failure or a cancellation; marks the error as seen by someone.
  void ThrowIfFailed() {
    if (status_ == TaskStatus::Faulted || status_ == TaskStatus::Canceled) {
      observed_ = true;
      std::rethrow_exception(error_);
    }
  }
  std::exception_ptr error() noexcept {
    observed_ = true;
    return error_;
  }

  // Ends the task with the exception in flight (call inside a catch block).
  void CaptureException() noexcept;
  void SetException(std::exception_ptr e) noexcept;
  void SetCanceled() noexcept;

  // End of a coroutine body: drops the coroutine's own reference and hands back the awaiter to
  // continue with (symmetric transfer), so the awaiter runs inside the completing call.
  std::coroutine_handle<> FinishCoroutine() noexcept;
  // End of an externally completed task: resumes every awaiter now, in order.
  void ResumeAwaiters() noexcept;

 protected:
  using DestroyFn = void (*)(TaskStateBase*) noexcept;
  explicit TaskStateBase(DestroyFn destroy) noexcept : destroy_(destroy) {}
  ~TaskStateBase() = default;

  void MarkSucceeded() noexcept { status_ = TaskStatus::Succeeded; }

 private:
  // An error nobody awaited or read would vanish here: it goes to the error log instead.
  void Destroy() noexcept;

  std::exception_ptr error_;
  std::coroutine_handle<> continuation_;
  std::unique_ptr<std::vector<std::coroutine_handle<>>> more_;
  DestroyFn destroy_;
  std::uint32_t refs_ = 0;
  TaskStatus status_ = TaskStatus::Pending;
  bool observed_ = false;
};

template <class T>
class TaskState : public TaskStateBase {
 public:
  template <class U>
  void SetValue(U&& value) {
    value_.emplace(std::forward<U>(value));
    MarkSucceeded();
  }
  // Copies when it can, so that several awaiters each get the result; a move-only result can be
  // taken once.
  T TakeValue() {
    ThrowIfFailed();
    if constexpr (std::is_copy_constructible_v<T>) {
      return *value_;
    } else {
      return std::move(*value_);
    }
  }
  const T& PeekValue() {
    ThrowIfFailed();
    return *value_;
  }

 protected:
  using TaskStateBase::TaskStateBase;
  ~TaskState() = default;

 private:
  std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
 public:
  void SetValue() noexcept { MarkSucceeded(); }
  void TakeValue() { ThrowIfFailed(); }
  void PeekValue() { ThrowIfFailed(); }

 protected:
  using TaskStateBase::TaskStateBase;
  ~TaskState() = default;
};

}  // namespace detail
}  // namespace engine
