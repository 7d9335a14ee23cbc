#pragma once
// What a pointer handler receives. Positions are screen pixels, origin bottom-left. Transient: valid
// during the handler call only (keep copies of values, not the reference).

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class SceneObject;

struct PointerEventData {
  int pointerId = -1;
  Vec2 position{0.f};
  // Movement since the previous event of this pointer.
  Vec2 delta{0.f};
  Vec2 pressPosition{0.f};
  bool dragging = false;
  bool eligibleForClick = false;
  // The topmost raycast target under the pointer at this event (null over nothing).
  Ref<SceneObject> pointerCurrentRaycast;
  // The object that took the press, and the one that takes the drag.
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> pointerDrag;
  // Real time of the press (seconds since start-up).
  double pressTime = 0.0;
};

}  // namespace engine
