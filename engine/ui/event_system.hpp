#pragma once
// Turns pointer events (engine::Input) into UI events, once a frame in the Input stage:
//
//   down   the topmost raycast target under the pointer is hit; pointer-down goes to the first handler
//          from it upwards, which becomes the press target; the drag target is found the same way
//   move   once the pointer is dragThreshold reference pixels (10) away from the press, begin-drag then
//          drag go to the drag target; every later move sends drag with the movement
//   up     pointer-up to the press target; click to it when the release is over the same click target and
//          no drag began; end-drag to the drag target if a drag began
//
// Topmost: canvases by descending sorting order, and inside a canvas the last drawn graphic first. A
// graphic is a target when it is enabled, active, a raycast target, under no canvas group that stops
// raycasts, and its rect holds the point. A cancelled pointer (focus lost) ends like an up without a click.

#include <memory>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/pointer_event_data.hpp"

namespace engine {

class Graphic;

class EventSystem : public Behaviour {
  ENGINE_OBJECT(EventSystem, Behaviour)

 public:
  // The enabled event system (the last one enabled); null when none.
  static EventSystem* current();

  // In reference pixels; scaled by the pressed canvas's scale factor.
  int pixelDragThreshold() const { return dragThreshold_; }
  void SetPixelDragThreshold(int px) { dragThreshold_ = px; }

  // Raycast targets under a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(const Vec2& screenPoint) const;
  bool IsPointerOverGameObject(int pointerId = Input::kMousePointer) const;

  // Processes the queued input events now (the Input stage does this every frame); a disabled system
  // leaves them queued. Handlers may disable or destroy this system: the rest of the batch is then dropped.
  void Process();
  void ProcessEvent(const PointerEvent& e);

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  struct PointerState {
    PointerEventData data;
    bool active = false;
  };
  // Shared so that the state a handler is called for outlives the system being disabled or destroyed by
  // that handler (which drops every state), and survives new pointers being added meanwhile.
  std::shared_ptr<PointerState> State(int pointerId);
  // Runs handlers: touches the state only, never the system, which a handler may have destroyed.
  static void Release(PointerState& s, bool cancelled);
  float ThresholdPixels(const PointerState& s) const;

  int dragThreshold_ = 10;
  std::vector<std::shared_ptr<PointerState>> pointers_;
  Engine::HookId hook_ = 0;
  // The enabled systems of the engine run (RunState), oldest first.
  struct Enabled;
};

}  // namespace engine
