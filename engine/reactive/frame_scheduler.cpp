#include "engine/reactive/frame_scheduler.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine::detail {
namespace {

double Now(FrameScheduler::Clock clock) {
  switch (clock) {
    case FrameScheduler::Clock::Scaled: return Time::time();
    case FrameScheduler::Clock::Real: return Time::realtimeSinceStartup();
    case FrameScheduler::Clock::Frames: return Time::frameCount();
    case FrameScheduler::Clock::None: break;
  }
  return 0.0;
}

const char* Label(FrameScheduler::List list) {
  switch (list) {
    case FrameScheduler::List::Timers: return "timer";
    case FrameScheduler::List::Routines: return "routine";
    default: return "frame stream";
  }
}
}  // namespace

class FrameScheduler::Node final : public DisposableTarget {
 public:
  explicit Node(Entry e) : entry(std::move(e)) {}
  void DisposeEntry(std::uint64_t) noexcept override { live = false; }

  Entry entry;
  double due = 0.0;
  int startFrame = 0;
  bool live = true;
};

FrameScheduler& FrameScheduler::Require(const char* what) {
  FrameScheduler* s = EngineService<FrameScheduler>::Get();
  if (!s) throw std::logic_error(std::string(what) + ": no engine is running, so nothing would ever run it");
  return *s;
}

void FrameScheduler::Install(Engine& engine, const std::shared_ptr<FrameScheduler>& self) {
  engine.AddHook(FrameStage::Update, hook_order::kStreams, [self] { self->Run(List::Update); });
  engine.AddHook(FrameStage::Update, hook_order::kTimers, [self] { self->Run(List::Timers); });
  engine.AddHook(FrameStage::Update, hook_order::kRoutines, [self] { self->Run(List::Routines); });
  engine.AddHook(FrameStage::FixedUpdate, hook_order::kStreams, [self] { self->Run(List::FixedUpdate); });
  engine.AddHook(FrameStage::LateUpdate, hook_order::kStreams, [self] { self->Run(List::LateUpdate); });
}

FrameScheduler::~FrameScheduler() {
  for (auto& list : lists_) {
    auto nodes = std::move(list);
    list.clear();
  }
}

Disposable FrameScheduler::Add(Entry entry) {
  auto& list = lists_[static_cast<int>(entry.list)];
  TargetPtr<Node> node(new Node(std::move(entry)));
  node->startFrame = Time::frameCount();
  if (node->entry.clock != Clock::None) node->due = Now(node->entry.clock) + node->entry.delay;
  list.push_back(node);
  return Disposable(node.get(), 0);
}

void FrameScheduler::Run(List which) {
  auto& list = lists_[static_cast<int>(which)];
  const int frame = Time::frameCount();
  bool finished = false;
  // Entries added by callbacks land past `count`. The list may grow while a callback runs, so each
  // node that runs is held by a local reference for the duration of its call (one that is not due is
  // only looked at).
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    Node* const node = list[i].get();
    if (!node->live) {
      finished = true;
      continue;
    }
    Entry& e = node->entry;
    if (e.clock != Clock::None) {
      if (frame <= node->startFrame) continue;
      const double now = Now(e.clock);
      if (now + kTimeSlack < node->due) continue;
      if (e.period > 0.0) {
        while (node->due <= now + kTimeSlack) node->due += e.period;
      }
    }
    const TargetPtr<Node> hold(node);
    bool again = true;
    try {
      again = e.fn();
    } catch (const std::exception& ex) {
      Log::Error(std::string("Exception in ") + Label(which) + ": " + ex.what());
      again = which != List::Routines;
    } catch (...) {
      Log::Error(std::string("Unknown exception in ") + Label(which));
      again = which != List::Routines;
    }
    if (e.period <= 0.0 && e.clock != Clock::None) again = false;
    if (!again) node->live = false;
    finished |= !node->live;
  }
  if (!finished) return;
  // Dead nodes are moved out before they are released: releasing one may destroy a callable whose
  // captures dispose other entries (or add new ones). The live ones close up in place, and the scratch
  // list keeps its capacity, so the frames of a steady rhythm of timers allocate nothing here.
  std::vector<TargetPtr<Node>> dead;
  dead.swap(scratch_);
  std::size_t kept = 0;
  for (auto& n : list) {
    if (n->live)
      list[kept++] = std::move(n);
    else
      dead.push_back(std::move(n));
  }
  list.resize(kept);
  dead.clear();
  if (scratch_.capacity() < dead.capacity()) scratch_.swap(dead);
}

}  // namespace engine::detail
