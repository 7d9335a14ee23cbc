#pragma once
// TaskCompletionSource<T>: a task completed from outside, by whoever holds the source.
//
//   TaskCompletionSource<Manager*> found;
//   Task<Manager*> lookup = found.GetTask();     // someone awaits this
//   found.SetResult(manager);                     // resumes the awaiters before it returns
//
// Completion resumes every awaiter synchronously inside the completing call. Only the first completion
// counts: the Try* calls report whether they won, the Set* calls throw std::logic_error when the task
// was already complete. Copies share one task. When the last source is destroyed with the task still
// pending, the task is cancelled, so nothing waits forever on a promise nobody can keep.

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/async/task.hpp"

namespace engine {

template <class T = void>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : state_(new detail::SourceState<T>()) {
    state_->AddRef();
    state_->sources = 1;
  }
  TaskCompletionSource(const TaskCompletionSource& other) noexcept : state_(other.state_) {
    if (state_) {
      state_->AddRef();
      ++state_->sources;
    }
  }
  TaskCompletionSource(TaskCompletionSource&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  TaskCompletionSource& operator=(TaskCompletionSource other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~TaskCompletionSource() { Drop(); }

  Task<T> GetTask() const { return Task<T>(&Checked()); }
  bool IsCompleted() const { return Checked().done(); }

  template <class... U>
  bool TrySetResult(U&&... value) {
    auto& s = Checked();
    if (s.done()) return false;
    s.SetValue(std::forward<U>(value)...);
    Resume(s);
    return true;
  }
  bool TrySetException(std::exception_ptr error) {
    auto& s = Checked();
    if (s.done()) return false;
    s.SetException(std::move(error));
    Resume(s);
    return true;
  }
  bool TrySetCanceled() {
    auto& s = Checked();
    if (s.done()) return false;
    s.SetCanceled();
    Resume(s);
    return true;
  }

  template <class... U>
  void SetResult(U&&... value) {
    if (!TrySetResult(std::forward<U>(value)...)) ThrowCompleted();
  }
  void SetException(std::exception_ptr error) {
    if (!TrySetException(std::move(error))) ThrowCompleted();
  }
  void SetCanceled() {
    if (!TrySetCanceled()) ThrowCompleted();
  }

 private:
  detail::SourceState<T>& Checked() const {
    if (!state_) throw std::logic_error("TaskCompletionSource used after being moved from");
    return *state_;
  }
  [[noreturn]] static void ThrowCompleted() {
    throw std::logic_error("TaskCompletionSource: the task has already completed");
  }
  // An awaiter may destroy this source while it runs: the state stays alive until the last one.
  static void Resume(detail::SourceState<T>& s) {
    s.AddRef();
    s.ResumeAwaiters();
    s.Release();
  }
  void Drop() noexcept {
    if (!state_) return;
    auto* s = std::exchange(state_, nullptr);
    if (--s->sources == 0 && !s->done()) {
      s->SetCanceled();
      Resume(*s);
    }
    s->Release();
  }

  detail::SourceState<T>* state_ = nullptr;
};

}  // namespace engine
