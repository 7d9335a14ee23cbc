#include "engine/async/task_scheduler.hpp"

#include <algorithm>

#include "engine/async/frame_wait.hpp"
#include "engine/core/time.hpp"

namespace engine::detail {
namespace {
// Game time is a sum of float frame steps: without a little slack a 0.5 s delay at 60 frames per
// second could land one frame late.
constexpr double kTimeSlack = 1e-5;
}  // namespace

TaskScheduler::Queue TaskScheduler::QueueOf(FrameStage stage) {
  switch (stage) {
    case FrameStage::FixedUpdate: return kFixed;
    case FrameStage::LateUpdate: return kLate;
    case FrameStage::EndOfFrame: return kEnd;
    default: return kUpdate;
  }
}

void TaskScheduler::Install(Engine& engine, const std::shared_ptr<TaskScheduler>& self) {
  engine.AddHook(FrameStage::Input, hook_order::kStageEnd, [self] { ++self->windows_[kUpdate]; });
  engine.AddHook(FrameStage::Update, hook_order::kTasks, [self] { self->Run(kUpdate); });
  engine.AddHook(FrameStage::Update, hook_order::kStageEnd, [self] { ++self->windows_[kFixed]; });
  engine.AddHook(FrameStage::FixedUpdate, hook_order::kTasks, [self] { self->Run(kFixed); });
  engine.AddHook(FrameStage::Physics, hook_order::kStageEnd, [self] { ++self->windows_[kFixed]; });
  engine.AddHook(FrameStage::Animation, hook_order::kStageEnd, [self] { ++self->windows_[kLate]; });
  engine.AddHook(FrameStage::LateUpdate, hook_order::kTasks, [self] { self->Run(kLate); });
  engine.AddHook(FrameStage::Render, hook_order::kStageEnd, [self] { ++self->windows_[kEnd]; });
  engine.AddHook(FrameStage::EndOfFrame, hook_order::kTasks, [self] { self->Run(kEnd); });
}

TaskScheduler::~TaskScheduler() {
  // Resumed coroutines find no scheduler any more, so whatever they await next completes as cancelled
  // at once and the queues drain.
  for (auto& queue : queues_) {
    for (std::size_t i = 0; i < queue.size(); ++i) {
      FrameWait* w = std::exchange(queue[i], nullptr);
      if (!w) continue;
      w->scheduler_ = nullptr;
      w->canceled_ = true;
      w->registration_.Unregister();
      w->handle_.resume();
    }
    queue.clear();
  }
}

void TaskScheduler::Add(FrameWait& w) {
  Queue q = w.kind_ == FrameWait::Kind::Stage ? QueueOf(w.stage_) : kUpdate;
  w.scheduler_ = this;
  w.frame_ = Time::frameCount();
  w.window_ = windows_[q];
  switch (w.kind_) {
    case FrameWait::Kind::ScaledTime: w.due_ = Time::time() + w.amount_; break;
    case FrameWait::Kind::RealTime: w.due_ = Time::realtimeSinceStartup() + w.amount_; break;
    case FrameWait::Kind::Frames: w.due_ = w.frame_ + std::max(1.0, w.amount_); break;
    case FrameWait::Kind::Stage: break;
  }
  queues_[q].push_back(&w);
}

void TaskScheduler::Remove(FrameWait& w) noexcept {
  Queue q = w.kind_ == FrameWait::Kind::Stage ? QueueOf(w.stage_) : kUpdate;
  auto& queue = queues_[q];
  auto it = std::find(queue.begin(), queue.end(), &w);
  if (it != queue.end()) {
    *it = nullptr;
    dirty_[q] = true;
  }
  w.scheduler_ = nullptr;
}

bool TaskScheduler::Due(const FrameWait& w, Queue q) const {
  const int frame = Time::frameCount();
  switch (w.kind_) {
    case FrameWait::Kind::ScaledTime: return frame > w.frame_ && Time::time() + kTimeSlack >= w.due_;
    case FrameWait::Kind::RealTime: return frame > w.frame_ && Time::realtimeSinceStartup() + kTimeSlack >= w.due_;
    case FrameWait::Kind::Frames: return frame >= w.due_;
    case FrameWait::Kind::Stage: return w.window_ < windows_[q];
  }
  return false;
}

void TaskScheduler::Run(Queue q) {
  auto& queue = queues_[q];
  // Waits added by resumed coroutines land past `count` and wait for a later run. Entries are re-read
  // by index after every resume, as the vector may grow.
  const std::size_t count = queue.size();
  for (std::size_t i = 0; i < count; ++i) {
    FrameWait* w = queue[i];
    if (!w || !Due(*w, q)) continue;
    queue[i] = nullptr;
    dirty_[q] = true;
    w->scheduler_ = nullptr;
    w->registration_.Unregister();
    w->handle_.resume();
  }
  if (dirty_[q]) {
    queue.erase(std::remove(queue.begin(), queue.end(), nullptr), queue.end());
    dirty_[q] = false;
  }
}

}  // namespace engine::detail
