#pragma once
// Task<T> / Task<>: the result of an asynchronous operation, written as a C++20 coroutine.
//
//   Task<int> CountAsync() { co_await Delay(1.0); co_return 3; }
//
// Contract:
// - A coroutine returning Task starts at once, inside the call, and runs until its first suspension;
//   it may complete before the call returns.
// - `co_await task` continues at once when the task is complete. Otherwise the awaiter is resumed
//   synchronously inside the call that completes the task (the end of the coroutine body, or
//   TaskCompletionSource::SetResult), before that call returns. Several coroutines may await one task;
//   they resume in the order they started waiting.
// - An exception leaving the body completes the task as Faulted and is rethrown to each awaiter. An
//   OperationCanceledError completes it as Canceled instead: cancelled is not failed.
// - Dropping a Task does not stop the coroutine: it runs on to its end (fire and forget). Forget()
//   says so explicitly. A failure that nobody awaited or read goes to Log::Error as
//   "Unhandled exception in task: <what>" when the last handle is gone; a cancellation logs nothing.
// - Each awaiter gets a copy of the result (a move-only result is moved out: await it once).
// - A running task cannot be stopped from outside; hand it a CancellationToken and let its delays end.
// - Copies of a Task share one state. Main thread only.

#include <coroutine>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/async/frame_pool.hpp"
#include "engine/async/operation_canceled_error.hpp"
#include "engine/async/task_state.hpp"

namespace engine {

template <class T = void>
class Task;
template <class T>
class TaskCompletionSource;

namespace detail {

template <class T>
class TaskPromise;

struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    return h.promise().FinishCoroutine();
  }
  void await_resume() const noexcept {}
};

template <class T>
class TaskPromiseBase : public TaskState<T> {
 public:
  std::suspend_never initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { this->CaptureException(); }

  static void* operator new(std::size_t bytes) { return FramePool::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { FramePool::Free(p, bytes); }

 protected:
  TaskPromiseBase() noexcept : TaskState<T>(&DestroyFrame) {
    // The running body's own reference, dropped at its end.
    this->AddRef();
  }

 private:
  static void DestroyFrame(TaskStateBase* state) noexcept {
    auto& promise = static_cast<TaskPromise<T>&>(*state);
    std::coroutine_handle<TaskPromise<T>>::from_promise(promise).destroy();
  }
};

template <class T>
class TaskPromise final : public TaskPromiseBase<T> {
 public:
  Task<T> get_return_object() noexcept;
  template <class U>
    requires std::is_convertible_v<U&&, T>
  void return_value(U&& value) {
    this->SetValue(std::forward<U>(value));
  }
};

template <>
class TaskPromise<void> final : public TaskPromiseBase<void> {
 public:
  Task<void> get_return_object() noexcept;
  void return_void() noexcept { SetValue(); }
};

// A state without a coroutine: completion sources and ready-made tasks.
template <class T>
class SourceState final : public TaskState<T> {
 public:
  SourceState() noexcept : TaskState<T>(&DestroySelf) {}
  static void* operator new(std::size_t bytes) { return FramePool::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { FramePool::Free(p, bytes); }

  // Number of completion sources still able to complete it.
  int sources = 0;

 private:
  static void DestroySelf(TaskStateBase* state) noexcept { delete static_cast<SourceState*>(state); }
};

// Waits for a task to end in any way, without reading (or rethrowing) its outcome.
class FinishedAwaiter {
 public:
  explicit FinishedAwaiter(TaskStateBase* state) noexcept : state_(state) {}
  FinishedAwaiter(const FinishedAwaiter&) = delete;
  FinishedAwaiter& operator=(const FinishedAwaiter&) = delete;
  bool await_ready() const noexcept { return state_->done(); }
  // Same reference rule as TaskAwaiter below.
  void await_suspend(std::coroutine_handle<> h) {
    state_->AddRef();
    held_ = true;
    state_->AddContinuation(h);
  }
  void await_resume() const noexcept {
    if (held_) state_->Release();
  }

 private:
  TaskStateBase* state_;
  bool held_ = false;
};

template <class T>
class TaskAwaiter {
 public:
  explicit TaskAwaiter(TaskState<T>* state) noexcept : state_(state) {}
  TaskAwaiter(const TaskAwaiter&) = delete;
  TaskAwaiter& operator=(const TaskAwaiter&) = delete;

  bool await_ready() const noexcept { return state_->done(); }
  void await_suspend(std::coroutine_handle<> h) {
    // Keeps the state alive until the awaiter resumes, even if the awaited Task object goes first.
    // Released in await_resume, not in a destructor: that keeps the ready path (the common one) free of
    // cleanup, and a suspended task frame is never destroyed without being resumed.
    state_->AddRef();
    held_ = true;
    state_->AddContinuation(h);
  }
  T await_resume() {
    if (!held_) return state_->TakeValue();
    Releaser release{state_};  // also when TakeValue throws
    return state_->TakeValue();
  }

 private:
  struct Releaser {
    TaskStateBase* state;
    ~Releaser() { state->Release(); }
  };

  TaskState<T>* state_;
  bool held_ = false;
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using value_type = T;

  // An empty task: awaiting it or asking for its result is a std::logic_error.
  Task() noexcept = default;
  Task(const Task& other) noexcept : state_(other.state_) {
    if (state_) state_->AddRef();
  }
  Task(Task&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  Task& operator=(Task other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Task() {
    if (state_) state_->Release();
  }

  bool IsValid() const noexcept { return state_ != nullptr; }
  TaskStatus Status() const { return Checked().status(); }
  bool IsCompleted() const { return Checked().done(); }
  bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
  bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
  bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

  // The result of a completed task; rethrows its failure or OperationCanceledError. A pending task is a
  // std::logic_error: await it instead.
  decltype(auto) Result() const {
    auto& s = Checked();
    if (!s.done()) throw std::logic_error("Task::Result: the task has not completed; await it");
    return s.PeekValue();
  }
  // The failure or cancellation of a completed task, null otherwise. Reading it counts as handling it.
  std::exception_ptr Exception() const {
    auto& s = Checked();
    return s.done() && s.status() != TaskStatus::Succeeded ? s.error() : nullptr;
  }

  // Lets the task run on without anybody waiting; a failure goes to the error log.
  void Forget() noexcept {
    if (state_) std::exchange(state_, nullptr)->Release();
  }

  detail::TaskAwaiter<T> operator co_await() const {
    return detail::TaskAwaiter<T>(&Checked());
  }
  // `co_await task.Finished()` waits until the task has ended, successfully or not, and never throws;
  // the outcome stays unread (inspect the task afterwards).
  detail::FinishedAwaiter Finished() const { return detail::FinishedAwaiter(&Checked()); }

  static Task FromException(std::exception_ptr error) {
    auto* s = new detail::SourceState<T>();
    s->SetException(std::move(error));
    return Task(s);
  }
  static Task FromCanceled() {
    auto* s = new detail::SourceState<T>();
    s->SetCanceled();
    return Task(s);
  }
  template <class U>
    requires(!std::is_void_v<T> && std::is_convertible_v<U &&, T>)
  static Task FromResult(U&& value) {
    auto* s = new detail::SourceState<T>();
    s->SetValue(std::forward<U>(value));
    return Task(s);
  }
  static Task Completed()
    requires std::is_void_v<T>
  {
    auto* s = new detail::SourceState<T>();
    s->SetValue();
    return Task(s);
  }

 private:
  friend class detail::TaskPromise<T>;
  friend class TaskCompletionSource<T>;

  explicit Task(detail::TaskState<T>* state) noexcept : state_(state) { state_->AddRef(); }

  detail::TaskState<T>& Checked() const {
    if (!state_) throw std::logic_error("empty Task: it holds no operation");
    return *state_;
  }

  detail::TaskState<T>* state_ = nullptr;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(this);
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept { return Task<void>(this); }
}  // namespace detail

}  // namespace engine
