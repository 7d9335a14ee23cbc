#pragma once
// The transform of UI objects: a rectangle placed relative to its parent's rectangle.
//
//   anchorMin/anchorMax  corners of the anchor rectangle, as fractions of the parent's rectangle
//   pivot                the point of the own rectangle that the position refers to (0..1)
//   anchoredPosition     the pivot relative to the anchor reference point (the pivot's fraction of the
//                        anchor rectangle)
//   sizeDelta            own size minus the anchor rectangle's size
//   offsetMin/offsetMax  corners of the own rectangle relative to the anchor corners
//
// The layout writes the local position (x, y; z is kept). A local position written directly (say by a
// tween or a joystick handle) is taken into the anchored position at the next layout, so both ways of
// moving a rect agree. Canvases lay out their trees every frame; setters lay out at once.

#include "engine/core/fields.hpp"
#include "engine/core/rect.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class RectTransform : public Transform {
  ENGINE_OBJECT(RectTransform, Transform)

 public:
  const Vec2& anchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vec2& v);
  const Vec2& anchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vec2& v);
  const Vec2& pivot() const { return pivot_; }
  void SetPivot(const Vec2& v);
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(const Vec2& v);
  const Vec2& sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vec2& v);
  Vec2 offsetMin() const;
  void SetOffsetMin(const Vec2& v);
  Vec2 offsetMax() const;
  void SetOffsetMax(const Vec2& v);
  // Sets the size keeping the anchors (sizeDelta = size - anchor rectangle size).
  void SetSize(const Vec2& size);
  // Every layout value at once, with one layout pass.
  void SetLayout(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& anchoredPosition,
                 const Vec2& sizeDelta);
  // Anchors to fill the parent with no offsets.
  void Stretch();

  // The own rectangle in local units, relative to the pivot.
  Rect rect() const;
  // The parent's rectangle (zero size at the origin when the parent is not a rect transform).
  Rect parentRect() const;
  // World corners: bottom-left, top-left, top-right, bottom-right. On a screen canvas, screen pixels.
  void GetWorldCorners(Vec3 corners[4]) const;
  // Whether a screen point (screen canvases: world = screen) lies inside the rectangle.
  bool ContainsWorldPoint(const Vec2& point) const;

  // Applies the layout to this rect and every rect below it.
  void RefreshLayout();

  void VisitFields(FieldVisitor& v) override;

 private:
  void AbsorbDirectMove();
  // The rectangle within a parent rectangle, and the layout pass given the parent's rectangle: one
  // computation per level instead of a walk up to the root for every transform.
  Rect RectWithin(const Rect& parent) const;
  void RefreshLayoutWithin(const Rect& parent);
  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 anchoredPosition_{0.f};
  Vec2 sizeDelta_{100.f};
  Vec2 lastApplied_{0.f};
  bool applied_ = false;
};

}  // namespace engine
