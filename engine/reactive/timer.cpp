/*
 * Turns each timer call into one entry on the frame scheduler's timer list. One-shot calls go
 * through Once and repeating ones through Repeat; the public methods pick the clock, convert the
 * delay and pass their own name along. No timer state is kept here, so the returned Disposable is
 * what the caller must hold.
 */
#include "engine/reactive/timer.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/core/time.hpp"
#include "engine/reactive/frame_scheduler.hpp"

namespace engine {

using detail::FrameScheduler;

namespace {
Disposable Once(FrameScheduler::Clock clock, double delay, std::function<void()> fn, const char* what) {
  // Looked up before the other checks, so a missing engine is reported even when `fn` is empty or
  // the delay is NaN.
  auto& s = FrameScheduler::Require(what);
  if (std::isnan(delay)) throw std::invalid_argument("seconds: not a number");
  if (!fn) return {};
  return s.Add({FrameScheduler::List::Timers, clock, delay, 0.0, [fn = std::move(fn)] {
                  fn();
                  return false;
                }});
}

Disposable Repeat(FrameScheduler::Clock clock, double period, std::function<void()> fn, const char* what) {
  auto& s = FrameScheduler::Require(what);
  // Written as a negation so that NaN, which fails every comparison, is rejected along with zero
  // and negatives.
  if (!(period > 0.0)) throw std::invalid_argument("period: a repeating timer needs a period above zero");
  if (!fn) return {};
  return s.Add({FrameScheduler::List::Timers, clock, period, period, [fn = std::move(fn)] {
                  fn();
                  return true;
                }});
}
}  // namespace

Disposable Timer::After(double seconds, std::function<void()> fn) {
  return Once(FrameScheduler::Clock::Scaled, seconds, std::move(fn), "Timer::After");
}

Disposable Timer::AfterMilliseconds(double milliseconds, std::function<void()> fn) {
  return Once(FrameScheduler::Clock::Scaled, milliseconds / 1000.0, std::move(fn), "Timer::AfterMilliseconds");
}

Disposable Timer::AfterRealtime(double seconds, std::function<void()> fn) {
  return Once(FrameScheduler::Clock::Real, seconds, std::move(fn), "Timer::AfterRealtime");
}

Disposable Timer::Every(double period, std::function<void()> fn) {
  return Repeat(FrameScheduler::Clock::Scaled, period, std::move(fn), "Timer::Every");
}

Disposable Timer::EveryRealtime(double period, std::function<void()> fn) {
  return Repeat(FrameScheduler::Clock::Real, period, std::move(fn), "Timer::EveryRealtime");
}

Disposable Timer::AfterFrames(int frames, std::function<void()> fn) {
  // Zero and negative counts become 1, the next frame.
  return Once(FrameScheduler::Clock::Frames, frames < 1 ? 1 : frames, std::move(fn), "Timer::AfterFrames");
}

Disposable Timer::EveryFrame(std::function<void()> fn) {
  return Repeat(FrameScheduler::Clock::Frames, 1.0, std::move(fn), "Timer::EveryFrame");
}

// With a due time of 2.0 this turns true once game time reaches 2.0 less the slack.
bool Timer::Reached(double due) { return !(Time::time() + FrameScheduler::kTimeSlack < due); }

}  // namespace engine
