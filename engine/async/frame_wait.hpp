#pragma once
// The awaiter behind Delay, DelayRealtime, NextFrame and Yield: suspends a coroutine until the frame
// loop reaches the point it waits for, or until its token is cancelled (then the await throws
// OperationCanceledError). Used through the functions of delay.hpp.

#include <coroutine>
#include <cstdint>

#include "engine/async/cancellation_token.hpp"
#include "engine/core/frame_stage.hpp"

namespace engine::detail {

class TaskScheduler;

class FrameWait {
 public:
  enum class Kind : std::uint8_t { ScaledTime, RealTime, Frames, Stage };

  FrameWait(Kind kind, double amount, FrameStage stage, CancellationToken token)
      : token_(std::move(token)), amount_(amount), kind_(kind), stage_(stage) {}
  FrameWait(const FrameWait&) = delete;
  FrameWait& operator=(const FrameWait&) = delete;
  ~FrameWait();

  // Ready (and then throwing) when the token is already cancelled or there is no frame loop.
  bool await_ready();
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const;

 private:
  friend class TaskScheduler;

  CancellationToken token_;
  CancellationRegistration registration_;
  std::coroutine_handle<> handle_;
  TaskScheduler* scheduler_ = nullptr;  // set while queued
  double amount_;
  double due_ = 0.0;
  std::uint64_t window_ = 0;
  int frame_ = 0;
  Kind kind_;
  FrameStage stage_;
  bool canceled_ = false;
};

}  // namespace engine::detail
