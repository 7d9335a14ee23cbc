/*
 * Keeps the list of enabled canvases for the engine run and fits the root ones to the screen.
 * OnEnable and OnDisable maintain that list, rootCanvases filters and sorts it on each call, and
 * UpdateAllLayouts walks the result. Whether a canvas is a root is worked out from its ancestors
 * each time and not stored, so reparenting or disabling a canvas above takes effect at the next
 * query.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>

#include "engine/core/run_state.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

RectTransform& EnsureRectTransform(SceneObject& object) {
  if (auto* rt = object.transformAs<RectTransform>()) return *rt;
  return static_cast<RectTransform&>(object.ReplaceTransform(std::make_unique<RectTransform>()));
}

// The counter only goes up, so a number given to one canvas isn't handed out again after that
// canvas is disabled.
struct Canvas::Enabled {
  std::vector<Canvas*> canvases;
  std::uint64_t enablings = 0;
};

std::vector<Canvas*> Canvas::rootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : RunState<Enabled>::Read().canvases)
    if (c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    // With sorting orders 0, 1, 0 enabled in that sequence, the result is the first, the third,
    // then the second.
    if (a->sortingOrder_ != b->sortingOrder_) return a->sortingOrder_ < b->sortingOrder_;
    return a->enableOrder_ < b->enableOrder_;
  });
  return out;
}

void Canvas::UpdateAllLayouts() {
  for (Canvas* c : rootCanvases()) c->UpdateLayout();
}

bool Canvas::isRootCanvas() const {
  // Disabled canvases above are passed over, so a canvas below them can still be a root.
  for (const SceneObject* o = gameObject().parent(); o; o = o->parent())
    for (Canvas* c : o->GetComponents<Canvas>())
      if (c->enabled()) return false;
  return true;
}

float Canvas::scaleFactor() const {
  const Canvas* root = this;
  for (const SceneObject* o = gameObject().parent(); o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  if (auto* scaler = root->gameObject().GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    return scaler->scaleFactor();
  return 1.f;
}

RectTransform& Canvas::rectTransform() { return EnsureRectTransform(gameObject()); }

void Canvas::UpdateLayout() {
  RectTransform& rt = rectTransform();
  if (isRootCanvas()) {
    // On a 1920x1080 screen with factor 2, the rect is 960x540 units centred at (960, 540), and
    // the scale of 2 makes it cover the full 1920x1080 pixels.
    const float s = scaleFactor();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    rt.SetLocalScale(Vec3(s, s, 1.f));
    rt.SetLocalRotation(math::Identity());
    // Centred on the screen, sized in reference pixels: the root's parent plays no part.
    rt.SetLayout(Vec2(0.f), Vec2(0.f), Vec2(0.5f), Vec2(w * 0.5f, h * 0.5f), Vec2(w / s, h / s));
  } else {
    rt.RefreshLayout();
  }
}

namespace {
// Adds an object's own graphics before its children's, which gives the drawing order. An inactive
// object cuts off its whole subtree. The output is appended to, not cleared.
void Collect(const SceneObject& o, std::vector<Graphic*>& out) {
  if (!o.activeInHierarchy()) return;
  for (int i = 0; i < o.componentCount(); ++i) {
    auto* g = dynamic_cast<Graphic*>(&o.GetComponentAt(i));
    if (g && g->isActiveAndEnabled()) out.push_back(g);
  }
  for (int i = 0; i < o.childCount(); ++i) Collect(o.GetChild(i), out);
}
}  // namespace

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const { Collect(gameObject(), out); }

void Canvas::OnCreate() { EnsureRectTransform(gameObject()); }

void Canvas::OnEnable() {
  Enabled& enabled = RunState<Enabled>::Get();
  // Enabling again takes a fresh number, which moves the canvas behind its equals in the list and
  // so draws it over them.
  enableOrder_ = ++enabled.enablings;
  if (std::find(enabled.canvases.begin(), enabled.canvases.end(), this) == enabled.canvases.end())
    enabled.canvases.push_back(this);
}

void Canvas::OnDisable() {
  // Find can give null, in which case there is no list to leave.
  if (Enabled* enabled = RunState<Enabled>::Find()) std::erase(enabled->canvases, this);
}

void Canvas::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("sortingOrder", sortingOrder_);
}

}  // namespace engine
