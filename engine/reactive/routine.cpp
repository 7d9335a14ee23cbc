#include "engine/reactive/routine.hpp"

#include "engine/async/cancellation_source.hpp"
#include "engine/reactive/frame_scheduler.hpp"

namespace engine {

Disposable Routine::Start(std::function<bool()> step) {
  auto& s = detail::FrameScheduler::Require("Routine::Start");
  if (!step) return {};
  return s.Add({detail::FrameScheduler::List::Routines, detail::FrameScheduler::Clock::None, 0.0, 0.0,
                std::move(step)});
}

namespace {
// Holds `body` in this frame for as long as the coroutine it made runs: a lambda coroutine reads its
// captures through the lambda object.
Task<> Drive(std::function<Task<>(CancellationToken)> body, CancellationToken token) {
  co_await body(std::move(token));
}
}  // namespace

Disposable Routine::Run(std::function<Task<>(CancellationToken)> body) {
  if (!body) return {};
  CancellationSource source;
  Drive(std::move(body), source.Token()).Forget();
  return Disposable::FromAction([source]() mutable { source.Cancel(); });
}

}  // namespace engine
