#include "engine/reactive/routine.hpp"

#include "engine/reactive/frame_scheduler.hpp"

namespace engine {

Disposable Routine::Start(std::function<bool()> step) {
  auto& s = detail::FrameScheduler::Require("Routine::Start");
  if (!step) return {};
  return s.Add({detail::FrameScheduler::List::Routines, detail::FrameScheduler::Clock::None, 0.0, 0.0,
                std::move(step)});
}

}  // namespace engine
