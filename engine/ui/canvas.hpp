#pragma once
// The root of a UI tree drawn over the screen. A root canvas (one with no canvas above it) sizes its
// rect transform to the screen divided by its scaler's factor and scales it back, so that below it one
// unit is one reference pixel and world positions are screen pixels (origin bottom-left).
//
// Drawing and pointer order: canvases by ascending sortingOrder (then order of enabling); inside a canvas,
// depth-first in sibling order, so later siblings draw over earlier ones and receive pointers first.
// The enabled canvases (and the count of enablings) belong to the engine run (RunState).

#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"

namespace engine {

class Graphic;
class RectTransform;

class Canvas : public Behaviour {
  ENGINE_OBJECT(Canvas, Behaviour)

 public:
  // Enabled root canvases in drawing order.
  static std::vector<Canvas*> rootCanvases();
  // Lays out every enabled root canvas (the event system and the UI pass call this each frame).
  static void UpdateAllLayouts();

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  bool isRootCanvas() const;
  // Screen pixels per reference pixel (1 without a scaler); a nested canvas reports its root's.
  float scaleFactor() const;
  RectTransform& rectTransform();

  // Fits the root to the screen and lays out the tree below.
  void UpdateLayout();
  // The enabled graphics on active objects of this tree, in drawing order (nested canvases included).
  void CollectGraphics(std::vector<Graphic*>& out) const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  int sortingOrder_ = 0;
  std::uint64_t enableOrder_ = 0;
  struct Enabled;
};

// Gives an object a rect transform if it has a plain one (keeps its local placement).
RectTransform& EnsureRectTransform(SceneObject& object);

}  // namespace engine
