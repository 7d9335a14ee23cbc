#pragma once
// Resumes suspended FrameWaits from the engine's hooks (order hook_order::kTasks), on the main thread.
//
// A wait for a stage resumes at the first run of that stage's task hook whose stage began after the wait
// started: the update stage begins when input handling ends, a physics step when the update (or the
// previous step) ends, the after-update stage when animation ends, the end of frame when rendering ends.
// So a wait started inside a stage (for instance from OnUpdate) resumes at that stage's next
// occurrence. Time and frame waits are checked in the update stage and never resume in the frame that
// started them. Waits resume in the order they started.
//
// When the engine goes away, every wait still queued is resumed as cancelled.
//
// The scheduler installs its hooks on first use. Hooks added while their stage runs first run at the
// stage's next occurrence, so if that first use happens inside a frame hook, a stage wait started in
// that same frame may resume one occurrence late. Only the first frame of an engine can see this.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/async/engine_service.hpp"
#include "engine/core/frame_stage.hpp"

namespace engine::detail {

class FrameWait;

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  static TaskScheduler* Current() { return EngineService<TaskScheduler>::Get(); }
  void Install(Engine& engine, const std::shared_ptr<TaskScheduler>& self);

  void Add(FrameWait& wait);
  void Remove(FrameWait& wait) noexcept;

 private:
  enum Queue { kUpdate, kFixed, kLate, kEnd, kQueues };
  static Queue QueueOf(FrameStage stage);

  void Run(Queue q);
  bool Due(const FrameWait& w, Queue q) const;

  std::vector<FrameWait*> queues_[kQueues];
  // How many times each stage has begun (see above).
  std::uint64_t windows_[kQueues] = {};
  bool dirty_[kQueues] = {};
};

}  // namespace engine::detail
