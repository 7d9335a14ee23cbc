/*
 * Ends a task and wakes the coroutines waiting for it. A failure is stored as an exception and
 * classed as cancelled or faulted, then FinishCoroutine or ResumeAwaiters runs the waiters.
 * Dropping the last reference leads to Destroy, which logs a fault that nobody looked at.
 */
#include "engine/async/task_state.hpp"

#include <string>

#include "engine/async/operation_canceled_error.hpp"
#include "engine/core/log.hpp"

namespace engine::detail {

void TaskStateBase::CaptureException() noexcept {
  error_ = std::current_exception();
  try {
    // Rethrowing finds the type of the exception in flight; with none in flight, a bare throw ends
    // the program.
    throw;
  } catch (const OperationCanceledError&) {
    status_ = TaskStatus::Canceled;
  } catch (...) {
    status_ = TaskStatus::Faulted;
  }
}

void TaskStateBase::SetException(std::exception_ptr e) noexcept {
  error_ = std::move(e);
  try {
    std::rethrow_exception(error_);
  } catch (const OperationCanceledError&) {
    status_ = TaskStatus::Canceled;
  } catch (...) {
    status_ = TaskStatus::Faulted;
  }
}

void TaskStateBase::SetCanceled() noexcept {
  error_ = std::make_exception_ptr(OperationCanceledError());
  status_ = TaskStatus::Canceled;
}

std::coroutine_handle<> TaskStateBase::FinishCoroutine() noexcept {
  std::coroutine_handle<> first = std::exchange(continuation_, {});
  if (!more_) {
    // Every awaiter holds its own reference, so the frame may go now: only locals are used below.
    Release();
    return first ? first : std::noop_coroutine();
  }
  // Detached before Release, which may free the frame that holds more_.
  auto more = std::move(more_);
  Release();
  first.resume();
  for (auto h : *more) h.resume();
  return std::noop_coroutine();
}

void TaskStateBase::ResumeAwaiters() noexcept {
  std::coroutine_handle<> first = std::exchange(continuation_, {});
  if (!first) return;
  // Moved to a local because a resumed awaiter may drop the last reference to this state.
  auto more = std::move(more_);
  first.resume();
  if (more)
    for (auto h : *more) h.resume();
}

void TaskStateBase::Destroy() noexcept {
  // A cancellation is not logged, nor is an error already handed out by ThrowIfFailed or error().
  if (status_ == TaskStatus::Faulted && !observed_) {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(error_);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    Log::Error("Unhandled exception in task: " + what);
  }
  destroy_(this);
}

}  // namespace engine::detail
