#pragma once
// The per-engine service behind Timer, FrameStream and Routine: lists of scheduled callbacks walked from
// the engine's hooks. Each entry is a node shared by the list and the entry's Disposable; disposing
// only marks it, and the list drops it on its next walk, so a callback may dispose itself or any other
// entry while it runs, and entries added during a walk wait for the next one.

#include <functional>
#include <memory>
#include <vector>

#include "engine/async/engine_service.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/reactive/disposable_target.hpp"

namespace engine::detail {

class FrameScheduler {
 public:
  enum class List { Timers, Update, FixedUpdate, LateUpdate, Routines };
  enum class Clock { None, Scaled, Real, Frames };
  // See task_scheduler.cpp: game time is a sum of float frame steps, so a hair short of due counts.
  static constexpr double kTimeSlack = 1e-5;

  struct Entry {
    List list = List::Timers;
    Clock clock = Clock::None;
    double delay = 0.0;   // seconds or frames until the first run
    double period = 0.0;  // > 0: repeats
    // Returns false when the entry is finished.
    std::function<bool()> fn;
  };

  FrameScheduler() = default;
  ~FrameScheduler();
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  // Throws std::logic_error naming `what` when there is no engine.
  static FrameScheduler& Require(const char* what);
  void Install(Engine& engine, const std::shared_ptr<FrameScheduler>& self);

  Disposable Add(Entry entry);

 private:
  class Node;
  void Run(List list);

  std::vector<TargetPtr<Node>> lists_[5];
  std::vector<TargetPtr<Node>> scratch_;  // Run's dead nodes, kept empty between walks
};

}  // namespace engine::detail
