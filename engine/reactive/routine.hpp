#pragma once
// Routines: a step run once per frame (Update stage, order hook_order::kRoutines) until it returns
// false or its Disposable is disposed or dropped. The first step runs at the next run of the routine
// hook, never inside Start(). An exception thrown by a step ends the routine and goes to Log::Error as
// "Exception in routine: <what>".
//
// Without an engine: std::logic_error.

#include <functional>

#include "engine/reactive/disposable.hpp"

namespace engine {

class Routine {
 public:
  // `step` returns true to run again next frame, false when done.
  static Disposable Start(std::function<bool()> step);
};

}  // namespace engine
