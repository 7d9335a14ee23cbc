#pragma once
// Timers on the frame loop. Each call returns the Disposable that owns the timer: disposing it (or
// dropping it) stops the timer. The callback runs in the engine's timer hook (Update stage, order
// hook_order::kTimers), on the main thread, never inside the call that starts the timer nor in the frame
// that started it.
//
//   After(s), AfterMilliseconds(ms)   once, when `s` seconds of scaled game time have passed (a time
//                                     scale of 0 holds it)
//   AfterRealtime(s)                  once, on real time (the time scale does not touch it)
//   Every(period), EveryRealtime      repeatedly, first one period after the start; at most one tick per
//                                     frame, ticks missed by a long frame are dropped, the phase is kept
//   AfterFrames(n)                    once, n frames later (n >= 1)
//   EveryFrame                        every frame from the next one on
//
// Reached(due) is the test the scaled timers make: whether game time has come to `due` (a reading of
// Time::time() plus a delay), with the slack they allow; for a value kept by hand that must come due in
// the frame a timer started with it would.
//
// A callback that throws is logged ("Exception in timer: <what>"); a repeating timer keeps ticking.
// Without an engine there is no frame loop to run a timer: std::logic_error. A period of zero or less
// is a std::invalid_argument naming "period", a NaN delay one naming "seconds".

#include <functional>

#include "engine/reactive/disposable.hpp"

namespace engine {

class Timer {
 public:
  static Disposable After(double seconds, std::function<void()> fn);
  static Disposable AfterMilliseconds(double milliseconds, std::function<void()> fn);
  static Disposable AfterRealtime(double seconds, std::function<void()> fn);
  static Disposable Every(double period, std::function<void()> fn);
  static Disposable EveryRealtime(double period, std::function<void()> fn);
  static Disposable AfterFrames(int frames, std::function<void()> fn);
  static Disposable EveryFrame(std::function<void()> fn);
  static bool Reached(double due);
};

}  // namespace engine
