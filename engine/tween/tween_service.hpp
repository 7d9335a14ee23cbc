#pragma once
// Drives every running tween and sequence from the engine's tween hook (Update stage, order
// hook_order::kTweens). A tween created during a frame makes its first step in the next frame, so that a
// tween of d seconds ends d seconds after it was started. Callbacks may start, kill or complete tweens
// (themselves included); tweens started by a callback wait for the next frame. An exception thrown by a
// setter or a callback kills that tween and goes to Log::Error as "Exception in tween: <what>".

#include <memory>
#include <vector>

#include "engine/async/engine_service.hpp"
#include "engine/reactive/disposable_target.hpp"
#include "engine/tween/tween_node.hpp"

namespace engine::detail {

class TweenService {
 public:
  TweenService() = default;
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  // Throws std::logic_error naming `what` when there is no engine.
  static TweenService& Require(const char* what);
  void Install(Engine& engine, const std::shared_ptr<TweenService>& self);

  void Add(TargetPtr<TweenNode> node);
  std::size_t RunningCount() const;

 private:
  void Run();

  std::vector<TargetPtr<TweenNode>> nodes_;
  // Scratch of Run's compaction, reused.
  std::vector<TargetPtr<TweenNode>> kept_;
  std::vector<TargetPtr<TweenNode>> dead_;
};

}  // namespace engine::detail
