/*
 * Each wait here becomes a coroutine that awaits one FrameWait, which queues itself with the task
 * scheduler and is resumed from a stage hook. The functions that validate an argument are plain
 * functions handing over to a private coroutine, because an exception thrown inside a coroutine
 * body would be stored in the task instead of reaching the caller.
 */
#include "engine/async/delay.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/async/frame_wait.hpp"

namespace engine {

using detail::FrameWait;

namespace {
Task<> Wait(FrameWait::Kind kind, double amount, CancellationToken token) {
  co_await FrameWait(kind, amount, FrameStage::Update, std::move(token));
}

// A wait of NaN seconds would never end.
void CheckSeconds(double seconds) {
  if (std::isnan(seconds)) throw std::invalid_argument("seconds: not a number");
}
}  // namespace

Task<> Delay(double seconds, CancellationToken token) {
  CheckSeconds(seconds);
  return Wait(FrameWait::Kind::ScaledTime, seconds, std::move(token));
}

Task<> DelayRealtime(double seconds, CancellationToken token) {
  CheckSeconds(seconds);
  return Wait(FrameWait::Kind::RealTime, seconds, std::move(token));
}

// Zero and negative counts also wait one frame: the scheduler raises them to 1, so a call in frame
// 10 ends in frame 11.
Task<> DelayFrames(int frames, CancellationToken token) {
  co_await FrameWait(FrameWait::Kind::Frames, frames, FrameStage::Update, std::move(token));
}

Task<> NextFrame(CancellationToken token) { return DelayFrames(1, std::move(token)); }

namespace {
Task<> YieldTo(FrameStage stage, CancellationToken token) {
  co_await FrameWait(FrameWait::Kind::Stage, 0.0, stage, std::move(token));
}
}  // namespace

Task<> Yield(FrameStage stage, CancellationToken token) {
  // Checked before the coroutine starts, so that the caller gets the error rather than the task.
  if (stage != FrameStage::Update && stage != FrameStage::FixedUpdate && stage != FrameStage::LateUpdate &&
      stage != FrameStage::EndOfFrame)
    throw std::invalid_argument("stage: only Update, FixedUpdate, LateUpdate and EndOfFrame can be awaited");
  return YieldTo(stage, std::move(token));
}

}  // namespace engine
