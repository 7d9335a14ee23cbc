#pragma once
// Republishes the pointer events of its object as listener lists, for code that wants the events of a
// graphic without being a component on it (the gesture input reads its input image this way).

#include "engine/core/behaviour.hpp"
#include "engine/ui/pointer_handlers.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class PointerEventTrigger : public Behaviour,
                            public IPointerDownHandler,
                            public IPointerUpHandler,
                            public IPointerClickHandler,
                            public IBeginDragHandler,
                            public IDragHandler,
                            public IEndDragHandler {
  ENGINE_OBJECT(PointerEventTrigger, Behaviour)

 public:
  UiEvent<const PointerEventData&> onPointerDown;
  UiEvent<const PointerEventData&> onPointerUp;
  UiEvent<const PointerEventData&> onPointerClick;
  UiEvent<const PointerEventData&> onBeginDrag;
  UiEvent<const PointerEventData&> onDrag;
  UiEvent<const PointerEventData&> onEndDrag;

  void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }
};

}  // namespace engine
