#include "engine/platform/input.hpp"

#include <algorithm>

#include "engine/core/time.hpp"

namespace engine {

Input::Down* Input::FindDown(int id) {
  for (auto& d : down_)
    if (d.id == id) return &d;
  return nullptr;
}

bool Input::IsDown(int pointerId) { return FindDown(pointerId) != nullptr; }

void Input::DropStale() {
  // Fresh: pushed this frame or the last; a frame ahead of the clock is an older engine's. Frames only
  // grow within an engine, so what is stale is the front of the queue.
  const int now = Time::frameCount();
  auto fresh = std::find_if(queue_.begin(), queue_.end(),
                            [now](const Queued& q) { return q.frame >= now - 1 && q.frame <= now; });
  queue_.erase(queue_.begin(), fresh);
}

std::size_t Input::pendingCount() {
  DropStale();
  return queue_.size();
}

bool Input::Push(PointerEvent event) {
  if (tap_ && !tap_(event)) return false;
  return Accept(event);
}

bool Input::Accept(PointerEvent event) {
  Down* d = FindDown(event.pointerId);
  switch (event.phase) {
    case PointerPhase::Down:
      if (d) return false;  // already down: a duplicate from the platform
      // The mouse is a single pointer like the first finger; multi-touch off follows one pointer only.
      if (!multiTouch_ && !down_.empty()) return false;
      down_.push_back({event.pointerId, event.position});
      event.delta = Vec2(0.f);
      break;
    case PointerPhase::Move:
      if (!d) {
        // Hover of the mouse: tracked, never queued (the UI reacts to presses only).
        if (event.pointerId == kMousePointer) lastPosition_ = event.position;
        return false;
      }
      event.delta = event.position - d->position;
      d->position = event.position;
      break;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      if (!d) return false;
      event.delta = event.position - d->position;
      down_.erase(down_.begin() + (d - down_.data()));
      break;
  }
  lastPosition_ = event.position;
  DropStale();
  if (queue_.size() >= kMaxQueued) queue_.erase(queue_.begin());
  queue_.push_back({event, Time::frameCount()});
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
  DropStale();
  std::vector<PointerEvent> out;
  out.reserve(queue_.size());
  for (const Queued& q : queue_) out.push_back(q.event);
  queue_.clear();
  return out;
}

void Input::SetMultiTouchEnabled(bool enabled) {
  multiTouch_ = enabled;
  // Switching off mid-gesture keeps the first pointer and ends the others.
  if (!enabled && down_.size() > 1) {
    std::vector<Down> extra(down_.begin() + 1, down_.end());
    for (const auto& d : extra) Accept({PointerPhase::Cancel, d.id, d.position, Vec2(0.f)});
  }
}

void Input::CancelAll() {
  std::vector<Down> all = down_;
  for (const auto& d : all) Push({PointerPhase::Cancel, d.id, d.position, Vec2(0.f)});
}

void Input::Reset() {
  queue_.clear();
  down_.clear();
  multiTouch_ = true;
  lastPosition_ = Vec2(0.f);
}

}  // namespace engine
