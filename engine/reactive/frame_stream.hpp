#pragma once
// Per-frame streams: a callback run at every occurrence of a stage, from the engine's stream hooks
// (order hook_order::kStreams), until its Disposable is disposed or dropped. The first call comes at the
// next run of that hook (in the current frame when the stage has not been reached yet).
//
//   EveryUpdate       once per frame, in the update stage (after OnUpdate of the behaviours)
//   EveryFixedUpdate  once per physics step (zero or more per frame)
//   EveryLateUpdate   once per frame, in the after-update stage
//
// A callback that throws is logged ("Exception in frame stream: <what>") and keeps its place.
// Without an engine: std::logic_error.

#include <functional>

#include "engine/reactive/disposable.hpp"

namespace engine {

class FrameStream {
 public:
  static Disposable EveryUpdate(std::function<void()> fn);
  static Disposable EveryFixedUpdate(std::function<void()> fn);
  static Disposable EveryLateUpdate(std::function<void()> fn);
};

}  // namespace engine
