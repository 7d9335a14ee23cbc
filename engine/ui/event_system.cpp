/*
 * Routes queued pointer events to handler components on scene objects. A hook in the Input stage,
 * which acts only for the current system, drains the queue; each event is raycast against the root
 * canvases, and the handlers are then found by walking up the parents from the object hit. What a
 * pointer pressed and drags is kept from its down to its up in a per-pointer state. Handlers may
 * destroy their targets or this system, so targets are held through Ref handles and the state
 * through a shared_ptr.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/run_state.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer_handlers.hpp"

namespace engine {

namespace {

// dynamic_cast<To*>, with the classes it fails for remembered: whether it fails depends only on the
// component's concrete class, and a failing cross-cast walks that class's whole hierarchy comparing type
// names, on every component of every object a pointer event reaches. Few classes meet here.
template <class To>
To* As(Component& c) {
  // Each To has its own list, as a static belongs to one template instantiation. type_info objects
  // live until the program ends, so the stored pointers stay valid.
  static std::vector<const std::type_info*> notTo;
  const std::type_info* type = &typeid(c);
  if (std::find(notTo.begin(), notTo.end(), type) != notTo.end()) return nullptr;
  To* to = dynamic_cast<To*>(&c);
  if (!to) notTo.push_back(type);
  return to;
}

template <class I>
bool HasHandler(const SceneObject& o) {
  for (int i = 0; i < o.componentCount(); ++i) {
    Component& c = o.GetComponentAt(i);
    auto* b = As<Behaviour>(c);
    if (As<I>(c) && (!b || b->isActiveAndEnabled())) return true;
  }
  return false;
}

// The first object from `start` upwards with an enabled handler of I.
template <class I>
SceneObject* FindHandler(SceneObject* start) {
  for (SceneObject* o = start; o; o = o->parent())
    if (o->activeInHierarchy() && HasHandler<I>(*o)) return o;
  return nullptr;
}

// Calls every enabled handler of I on the object. Handlers may destroy or deactivate things: the object
// is re-checked through its handle before each call.
template <class I, class F>
void Execute(SceneObject* target, F&& call) {
  if (!target) return;
  Ref<SceneObject> ref(target);
  // The handlers are gathered before any is called, so components that a handler adds or removes
  // cannot shift this loop.
  const int n = target->componentCount();
  // With each handle, the interface found: it stays valid as long as the handle reads the component.
  std::vector<std::pair<Ref<Component>, I*>> handlers;
  for (int i = 0; i < n; ++i) {
    Component& c = target->GetComponentAt(i);
    if (I* h = As<I>(c)) handlers.emplace_back(Ref<Component>(&c), h);
  }
  for (auto& [h, handler] : handlers) {
    // A dead or inactive object ends the whole pass, while a dead or disabled component is merely
    // skipped.
    if (!ref || !ref->activeInHierarchy()) return;
    Component* c = h.Get();
    if (!c) continue;
    auto* b = As<Behaviour>(*c);
    if (b && !b->isActiveAndEnabled()) continue;
    // Caught per handler, so that one failure does not keep the others from getting the event.
    try {
      call(*handler);
    } catch (const std::exception& ex) {
      Log::Error(std::string("EventSystem: a pointer handler on '") + ref->GetName() + "' threw: " + ex.what());
    }
  }
}

}  // namespace

struct EventSystem::Enabled {
  std::vector<EventSystem*> systems;
};

EventSystem* EventSystem::current() {
  const std::vector<EventSystem*>& systems = RunState<Enabled>::Read().systems;
  // The list is in enabling order, so when the last system is disabled the one enabled before it
  // takes over.
  return systems.empty() ? nullptr : systems.back();
}

void EventSystem::OnEnable() {
  RunState<Enabled>::Get().systems.push_back(this);
  // Each enabled system has a hook, and the test at call time lets one of them act. A change of
  // current system therefore needs no hook to be moved.
  hook_ = Engine::Current().AddHook(FrameStage::Input, hook_order::kPointerEvents, [this] {
    if (current() == this) Process();
  });
}

void EventSystem::OnDisable() {
  if (Enabled* enabled = RunState<Enabled>::Find()) std::erase(enabled->systems, this);
  if (Engine* e = Engine::TryCurrent()) e->RemoveHook(hook_);
  hook_ = 0;
  // Presses in progress are forgotten without an up or end-drag call. A ProcessEvent that is still
  // running keeps its own state alive.
  pointers_.clear();
}

void EventSystem::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("pixelDragThreshold", dragThreshold_);
}

std::vector<Graphic*> EventSystem::RaycastAll(const Vec2& p) const {
  std::vector<Graphic*> hits;
  auto canvases = Canvas::rootCanvases();
  std::vector<Graphic*> graphics;
  // Canvases and their graphics are both walked from the back, which puts the topmost hit first;
  // ProcessEvent takes hits.front() as the target.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    graphics.clear();
    (*it)->CollectGraphics(graphics);
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
      Graphic* gr = *g;
      if (!gr->raycastTarget()) continue;
      if (!CanvasGroup::EffectOn(gr->gameObject()).blocksRaycasts) continue;
      if (gr->Raycast(p)) hits.push_back(gr);
    }
  }
  return hits;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  // A pressed pointer answers from its latest event. Otherwise a new raycast is made at the last
  // input position, whatever the id.
  for (const auto& s : pointers_)
    if (s->data.pointerId == pointerId && s->active) return s->data.pointerCurrentRaycast != nullptr;
  return !RaycastAll(Input::lastPosition()).empty();
}

std::shared_ptr<EventSystem::PointerState> EventSystem::State(int pointerId) {
  for (auto& s : pointers_)
    if (s->data.pointerId == pointerId) return s;
  // The state stays after the up and is reused by the next press with the same id, until OnDisable
  // clears the list.
  auto& s = pointers_.emplace_back(std::make_shared<PointerState>());
  s->data.pointerId = pointerId;
  return s;
}

// Uses the nearest canvas at or above the drag target, or else the press target; with neither, the
// last root canvas. A threshold of 10 on a canvas scaled by 1.5 means 15 screen pixels.
float EventSystem::ThresholdPixels(const PointerState& s) const {
  float scale = 1.f;
  SceneObject* o = s.data.pointerDrag.Get();
  if (!o) o = s.data.pointerPress.Get();
  if (o) {
    for (SceneObject* p = o; p; p = p->parent())
      if (Canvas* c = p->GetComponent<Canvas>()) {
        scale = c->scaleFactor();
        break;
      }
  } else if (auto roots = Canvas::rootCanvases(); !roots.empty()) {
    scale = roots.back()->scaleFactor();
  }
  return static_cast<float>(dragThreshold_) * scale;
}

void EventSystem::Process() {
  if (!isActiveAndEnabled()) return;
  // Comes before the events because the raycasts test points against the rects.
  Canvas::UpdateAllLayouts();
  Ref<EventSystem> self(this);
  for (const PointerEvent& e : Input::TakeEvents()) {
    if (!self || !self->isActiveAndEnabled()) break;  // a handler switched this system off
    ProcessEvent(e);
  }
}

void EventSystem::ProcessEvent(const PointerEvent& e) {
  // After the first handler call nothing below reads the system itself: only this held state.
  const std::shared_ptr<PointerState> held = State(e.pointerId);
  PointerState& s = *held;
  PointerEventData& d = s.data;
  auto hits = RaycastAll(e.position);
  d.pointerCurrentRaycast = hits.empty() ? nullptr : &hits.front()->gameObject();
  d.position = e.position;
  d.delta = e.delta;

  switch (e.phase) {
    case PointerPhase::Down: {
      s.active = true;
      d.pressPosition = e.position;
      d.pressTime = Time::realtimeSinceStartup();
      d.dragging = false;
      d.eligibleForClick = true;
      d.delta = Vec2(0.f);
      SceneObject* hit = d.pointerCurrentRaycast.Get();
      // The press goes to a down handler, or failing that to a click handler (a click-only component
      // still needs the press to be clickable).
      SceneObject* press = FindHandler<IPointerDownHandler>(hit);
      SceneObject* click = FindHandler<IPointerClickHandler>(hit);
      d.pointerPress = press ? press : click;
      d.pointerDrag = FindHandler<IDragHandler>(hit);
      // An object with begin-drag alone can still be the target; it then gets no drag calls.
      if (!d.pointerDrag) d.pointerDrag = FindHandler<IBeginDragHandler>(hit);
      // Execute ignores a null press, so a click-only object is remembered as pressed but gets no
      // down call.
      Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
      break;
    }
    case PointerPhase::Move: {
      if (!s.active) break;
      SceneObject* drag = d.pointerDrag.Get();
      if (!drag) break;
      if (!d.dragging) {
        // The distance is taken straight from the press point, not summed over moves. With a
        // threshold of 10, 9 pixels send nothing and keep the click possible; exactly 10 starts
        // the drag and gives up the click, even if the pointer comes back.
        if (glm::length(e.position - d.pressPosition) < ThresholdPixels(s)) break;
        d.dragging = true;
        d.eligibleForClick = false;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
      }
      // Read again because the begin-drag handler may have destroyed the target. The move that
      // starts a drag also sends its first drag call.
      if ((drag = d.pointerDrag.Get()))
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
      break;
    }
    case PointerPhase::Up:
      Release(s, false);
      break;
    case PointerPhase::Cancel:
      Release(s, true);
      break;
  }
}

// Calls go out in the order up, click, end-drag, and the state is reset only afterwards because
// the handlers are still reading it.
void EventSystem::Release(PointerState& s, bool cancelled) {
  // Ignores an up with no press before it, such as one that follows a cancel.
  if (!s.active) return;
  PointerEventData& d = s.data;
  SceneObject* press = d.pointerPress.Get();
  Execute<IPointerUpHandler>(FindHandler<IPointerUpHandler>(press), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  if (!cancelled && d.eligibleForClick) {
    // Compares the objects that own the click handler, not the graphics hit, so pressing a
    // button's label and releasing on its background still clicks. Both are looked up after the up
    // call, which may have destroyed them.
    SceneObject* clickHere = FindHandler<IPointerClickHandler>(d.pointerCurrentRaycast.Get());
    SceneObject* clickPress = FindHandler<IPointerClickHandler>(d.pointerPress.Get());
    if (clickHere && clickHere == clickPress)
      Execute<IPointerClickHandler>(clickHere, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  if (d.dragging)
    Execute<IEndDragHandler>(FindHandler<IEndDragHandler>(d.pointerDrag.Get()),
                             [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  s.active = false;
  d.dragging = false;
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
}

}  // namespace engine
