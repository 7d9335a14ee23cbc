#pragma once
// Routines, two forms:
// - Start(step): a step run once per frame (Update stage, order hook_order::kRoutines) until it returns
//   false or its Disposable is disposed or dropped. The first step runs at the next run of the routine
//   hook, never inside Start(). An exception thrown by a step ends the routine and goes to Log::Error
//   as "Exception in routine: <what>". Without an engine: std::logic_error.
// - Run(body): a coroutine started at once with a token that the Disposable cancels, so its pending
//   delays end with OperationCanceledError and the routine stops quietly. `body` (and what a lambda
//   captures) is kept alive until the coroutine ends. A failure goes to the log (see task.hpp).

#include <functional>

#include "engine/async/cancellation_token.hpp"
#include "engine/async/task.hpp"
#include "engine/reactive/disposable.hpp"

namespace engine {

class Routine {
 public:
  // `step` returns true to run again next frame, false when done.
  static Disposable Start(std::function<bool()> step);
  static Disposable Run(std::function<Task<>(CancellationToken)> body);
};

}  // namespace engine
