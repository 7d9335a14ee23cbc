#pragma once
// Builds small UI trees for the tests: a canvas (1080 x 1920 reference) with an event system.

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::testing {

inline SceneObject& MakeCanvas(Engine& engine, int sortingOrder = 0) {
  auto& o = engine.CreateObject("Canvas");
  o.SetLayer(5);
  auto& c = o.AddComponent<Canvas>();
  c.SetSortingOrder(sortingOrder);
  o.AddComponent<CanvasScaler>();
  return o;
}

inline SceneObject& MakeEventSystem(Engine& engine) {
  auto& o = engine.CreateObject("EventSystem");
  o.AddComponent<EventSystem>();
  return o;
}

// An image child with its rect given in reference pixels from the canvas's bottom-left corner.
inline Image& MakeImage(SceneObject& parent, const std::string& name, Vec2 min, Vec2 size,
                        Color color = Color(1.f)) {
  auto& o = parent.CreateChild(name);
  o.SetLayer(5);
  auto& img = o.AddComponent<Image>();
  img.SetColor(color);
  img.rectTransform().SetLayout(Vec2(0.f), Vec2(0.f), Vec2(0.f), min, size);
  return img;
}

}  // namespace engine::testing
