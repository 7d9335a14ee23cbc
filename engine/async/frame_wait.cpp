/*
 * Queues a suspended coroutine with the task scheduler and registers with its token; whichever
 * fires first disarms the other, then resumes the handle.
 */
#include "engine/async/frame_wait.hpp"

#include "engine/async/operation_canceled_error.hpp"
#include "engine/async/task_scheduler.hpp"

namespace engine::detail {

FrameWait::~FrameWait() {
  if (scheduler_) scheduler_->Remove(*this);
}

bool FrameWait::await_ready() {
  if (token_.IsCancellationRequested() || !TaskScheduler::Current()) canceled_ = true;
  return canceled_;
}

void FrameWait::await_suspend(std::coroutine_handle<> h) {
  handle_ = h;
  TaskScheduler::Current()->Add(*this);
  if (token_.CanBeCanceled()) {
    registration_ = token_.Register([this] {
      if (scheduler_) scheduler_->Remove(*this);
      // Set before the resume, which runs await_resume and may destroy this wait before it
      // returns.
      canceled_ = true;
      handle_.resume();
    });
  }
}

void FrameWait::await_resume() const {
  if (canceled_) throw OperationCanceledError();
}

}  // namespace engine::detail
