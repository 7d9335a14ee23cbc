#pragma once
// Waiting on the frame loop from a coroutine. Each returns a task that completes inside the engine's
// task hook (hook_order::kTasks) of the stage named below, on the main thread:
//
//   Delay(s)          scaled game time: `s` seconds of Time::time() have passed (update stage). Never
//                     completes in the frame that started it, so Delay(0) is "the next frame"; a time
//                     scale of 0 holds it.
//   DelayRealtime(s)  the same on real time, which the time scale does not touch.
//   DelayFrames(n)    n frames later (update stage); NextFrame() is DelayFrames(1).
//   Yield(stage)      the next occurrence of Update, FixedUpdate, LateUpdate or EndOfFrame (see
//                     task_scheduler.hpp); called from inside that stage it means the next frame's (or
//                     the next physics step's). Other stages are a std::invalid_argument.
//
// A cancelled token ends the wait at once, inside Cancel(), with OperationCanceledError; so does an
// already cancelled token, or having no engine. Waits still pending when the engine is destroyed end
// cancelled. A NaN duration is a std::invalid_argument naming "seconds".

#include "engine/async/cancellation_token.hpp"
#include "engine/async/task.hpp"
#include "engine/core/frame_stage.hpp"

namespace engine {

Task<> Delay(double seconds, CancellationToken token = {});
Task<> DelayRealtime(double seconds, CancellationToken token = {});
Task<> DelayFrames(int frames, CancellationToken token = {});
Task<> NextFrame(CancellationToken token = {});
Task<> Yield(FrameStage stage, CancellationToken token = {});

}  // namespace engine
