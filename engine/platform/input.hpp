#pragma once
// Pointer input: mouse and touch as one stream of pointer events in screen pixels (origin bottom-left).
// A mouse drag is a touch drag. Every event, from the window or synthetic (tests, the autoplay bot,
// replays), enters through Push, so everything downstream sees one path.
//
// Events queue until the UI event system takes them in the Input stage of the frame. An event is for the
// frame it arrives in: one still queued after the Input stage of the next frame (no event system ran) is
// dropped, so a tap on a screen without an event system never lands on a later screen. Input still knows
// which pointers are down, so their later events stay consistent. With multi-touch off only the first
// finger down is followed until it lifts; other fingers are dropped at Push.
//
// The queue, the pointers down, the multi-touch switch and the tap belong to the engine run (RunState):
// a run starts with nothing queued, nothing down and multi-touch on. Between runs Push and the setters
// throw std::logic_error and the readers answer as for a fresh run.

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
  PointerPhase phase = PointerPhase::Down;
  // -1 for the mouse, 0, 1, ... for fingers in order of touching.
  int pointerId = -1;
  Vec2 position{0.f};
  // Movement since the previous event of the same pointer (zero for Down).
  Vec2 delta{0.f};
};

class Input {
 public:
  static constexpr int kMousePointer = -1;

  // The one entry point. Deltas are recomputed here from the last known position of the pointer, so a
  // caller only needs phase, id and position. Returns false when the event was dropped (multi-touch off,
  // or a Move/Up for a pointer that is not down).
  static bool Push(PointerEvent event);
  // Synthetic helpers for tests and bots.
  static bool PointerDown(const Vec2& position, int pointerId = kMousePointer);
  static bool PointerMove(const Vec2& position, int pointerId = kMousePointer);
  static bool PointerUp(const Vec2& position, int pointerId = kMousePointer);

  // Moves the queued events out (the event system calls this once a frame).
  static std::vector<PointerEvent> TakeEvents();
  static std::size_t pendingCount();

  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // Pointers currently down, and the latest position of any pointer (the mouse even when hovering).
  static int pointerCount();
  static bool IsDown(int pointerId);
  static Vec2 lastPosition();

  // A recorder or a replayer sits at the entry point: the tap sees every Push call before Push looks at
  // it, the calls Push then drops included (a mouse hover still moves lastPosition), and returns false
  // to refuse one unseen (a replay in a window keeps the live mouse out). The cancels that
  // SetMultiTouchEnabled makes do not pass it: they follow from a call that a replayed run makes again.
  // One tap at a time; an empty function removes it.
  using Tap = std::function<bool(const PointerEvent&)>;
  static void SetTap(Tap tap);
  static bool HasTap();

  // Drops queued events and pointer state of the current run (tests; a window losing focus cancels
  // instead). Nothing to do between runs.
  static void Reset();
  // Ends every pointer that is down with a Cancel event (focus lost mid-drag).
  static void CancelAll();

  // Beyond this many events queued in one frame the oldest are dropped.
  static constexpr std::size_t kMaxQueued = 4096;

 private:
  struct State;
  // Push past the tap.
  static bool Accept(State& state, PointerEvent event);
};

}  // namespace engine
