/*
 * Turns a plain callback into a clockless FrameScheduler entry on the list of the chosen stage,
 * called at each walk of that list until its Disposable ends it.
 */
#include "engine/reactive/frame_stream.hpp"

#include "engine/reactive/frame_scheduler.hpp"

namespace engine {

using detail::FrameScheduler;

namespace {
Disposable Every(FrameScheduler::List list, std::function<void()> fn, const char* what) {
  // Comes before the empty check, so a missing engine throws even for an empty callback.
  auto& s = FrameScheduler::Require(what);
  if (!fn) return {};
  // Clock::None skips both the due-time test and the rule that ends entries with no period, so a
  // period of 0 still repeats.
  return s.Add({list, FrameScheduler::Clock::None, 0.0, 0.0, [fn = std::move(fn)] {
                  fn();
                  // Returning false would make Run drop the entry after its first call.
                  return true;
                }});
}
}  // namespace

Disposable FrameStream::EveryUpdate(std::function<void()> fn) {
  return Every(FrameScheduler::List::Update, std::move(fn), "FrameStream::EveryUpdate");
}

Disposable FrameStream::EveryFixedUpdate(std::function<void()> fn) {
  return Every(FrameScheduler::List::FixedUpdate, std::move(fn), "FrameStream::EveryFixedUpdate");
}

Disposable FrameStream::EveryLateUpdate(std::function<void()> fn) {
  return Every(FrameScheduler::List::LateUpdate, std::move(fn), "FrameStream::EveryLateUpdate");
}

}  // namespace engine
