/*
 * Turns raw pointer calls into a consistent queue of events. Push shows an event to the tap, then
 * Accept checks it against the pointers that are down, fills in its delta and queues it with the
 * current frame number. TakeEvents drops what is stale and hands over the rest. The queue, the
 * pointers down and the tap sit together in one State per run.
 */
#include "engine/platform/input.hpp"

#include <algorithm>

#include "engine/core/run_state.hpp"
#include "engine/core/time.hpp"

namespace engine {

struct Input::State {
  struct Down {
    int id;
    Vec2 position;
  };
  struct Queued {
    PointerEvent event;
    int frame;  // Time::frameCount() when it was pushed
  };

  // The result points into `down`, so a push_back or erase on that vector invalidates it.
  Down* FindDown(int id) {
    for (auto& d : down)
      if (d.id == id) return &d;
    return nullptr;
  }
  void DropStale() {
    // Fresh: pushed this frame or the last. Frames only grow within a run, so what is stale is the front
    // of the queue.
    const int now = Time::frameCount();
    // In frame 10 this keeps entries of frames 9 and 10 and drops those of frame 8.
    auto fresh = std::find_if(queue.begin(), queue.end(),
                              [now](const Queued& q) { return q.frame >= now - 1 && q.frame <= now; });
    queue.erase(queue.begin(), fresh);
  }

  std::vector<Queued> queue;
  std::vector<Down> down;
  bool multiTouch = true;
  Vec2 lastPosition{0.f};
  Tap tap;
};

bool Input::IsDown(int pointerId) {
  State* s = RunState<State>::Find();
  return s && s->FindDown(pointerId) != nullptr;
}

bool Input::multiTouchEnabled() { return RunState<State>::Read().multiTouch; }
int Input::pointerCount() { return static_cast<int>(RunState<State>::Read().down.size()); }
Vec2 Input::lastPosition() { return RunState<State>::Read().lastPosition; }
void Input::SetTap(Tap tap) { RunState<State>::Get().tap = std::move(tap); }
bool Input::HasTap() { return static_cast<bool>(RunState<State>::Read().tap); }

std::size_t Input::pendingCount() {
  State* s = RunState<State>::Find();
  if (!s) return 0;
  s->DropStale();
  return s->queue.size();
}

bool Input::Push(PointerEvent event) {
  State& s = RunState<State>::Get();
  if (s.tap && !s.tap(event)) return false;
  return Accept(s, event);
}

bool Input::Accept(State& s, PointerEvent event) {
  State::Down* d = s.FindDown(event.pointerId);
  switch (event.phase) {
    case PointerPhase::Down:
      if (d) return false;  // already down: a duplicate from the platform
      // The mouse is a single pointer like the first finger; multi-touch off follows one pointer only.
      if (!s.multiTouch && !s.down.empty()) return false;
      s.down.push_back({event.pointerId, event.position});
      event.delta = Vec2(0.f);
      break;
    case PointerPhase::Move:
      if (!d) {
        // Hover of the mouse: tracked, never queued (the UI reacts to presses only).
        if (event.pointerId == kMousePointer) s.lastPosition = event.position;
        return false;
      }
      // Replaces whatever delta the caller passed: from (10, 10) to (14, 9) it is (4, -1).
      event.delta = event.position - d->position;
      d->position = event.position;
      break;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      if (!d) return false;
      event.delta = event.position - d->position;
      // The pointer difference is the entry's index. Erasing in place keeps the order of touching,
      // which SetMultiTouchEnabled needs to tell the first pointer.
      s.down.erase(s.down.begin() + (d - s.down.data()));
      break;
  }
  s.lastPosition = event.position;
  s.DropStale();
  // Stale entries are gone by now, so the limit counts fresh events only. The pointer's state is
  // already updated, so losing an old event here does not change what IsDown answers.
  if (s.queue.size() >= kMaxQueued) s.queue.erase(s.queue.begin());
  s.queue.push_back({event, Time::frameCount()});
  return true;
}

bool Input::PointerDown(const Vec2& position, int pointerId) {
  return Push({PointerPhase::Down, pointerId, position, Vec2(0.f)});
}
bool Input::PointerMove(const Vec2& position, int pointerId) {
  return Push({PointerPhase::Move, pointerId, position, Vec2(0.f)});
}
bool Input::PointerUp(const Vec2& position, int pointerId) {
  return Push({PointerPhase::Up, pointerId, position, Vec2(0.f)});
}

std::vector<PointerEvent> Input::TakeEvents() {
  std::vector<PointerEvent> out;
  State* s = RunState<State>::Find();
  if (!s) return out;
  s->DropStale();
  out.reserve(s->queue.size());
  for (const State::Queued& q : s->queue) out.push_back(q.event);
  s->queue.clear();
  return out;
}

void Input::SetMultiTouchEnabled(bool enabled) {
  State& s = RunState<State>::Get();
  s.multiTouch = enabled;
  // Switching off mid-gesture keeps the first pointer and ends the others.
  if (!enabled && s.down.size() > 1) {
    // A copy, because each Accept erases the pointer from `down`.
    std::vector<State::Down> extra(s.down.begin() + 1, s.down.end());
    for (const auto& d : extra) Accept(s, {PointerPhase::Cancel, d.id, d.position, Vec2(0.f)});
  }
}

void Input::CancelAll() {
  State* s = RunState<State>::Find();
  if (!s) return;
  // A copy, because the cancels shrink `down`. They go through Push, so the tap sees them, and a
  // tap that refuses one leaves that pointer down.
  std::vector<State::Down> all = s->down;
  for (const auto& d : all) Push({PointerPhase::Cancel, d.id, d.position, Vec2(0.f)});
}

// The tap stays installed.
void Input::Reset() {
  if (State* s = RunState<State>::Find()) {
    s->queue.clear();
    s->down.clear();
    s->multiTouch = true;
    s->lastPosition = Vec2(0.f);
  }
}

}  // namespace engine
