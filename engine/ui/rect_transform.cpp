/*
 * Places a rect inside its parent's rectangle and repeats this down the tree. Setters fold in a
 * pending direct move, change their fields and run a layout pass; the pass hands child rects the
 * rectangle just computed, so only its start has to walk up the parents. lastApplied_ holds the x
 * and y the layout last settled on, and a local position that differs from it counts as a move
 * made from outside.
 */
#include "engine/ui/rect_transform.hpp"

namespace engine {

// The comparison is exact, so lastApplied_ has to match what the layout wrote. If that was x = 10
// and a tween then wrote 15, anchoredPosition_ grows by 5. Before the first layout there is no
// baseline, and the current position is merely recorded as one.
void RectTransform::AbsorbDirectMove() {
  const Vec3& lp = localPosition();
  if (applied_ && (lp.x != lastApplied_.x || lp.y != lastApplied_.y))
    anchoredPosition_ += Vec2(lp.x, lp.y) - lastApplied_;
  lastApplied_ = Vec2(lp.x, lp.y);
  applied_ = true;
}

// Counts in a direct move that is not absorbed yet, without storing it, so the getter stays const
// and agrees with the next layout.
Vec2 RectTransform::anchoredPosition() const {
  const Vec3& lp = localPosition();
  if (applied_) return anchoredPosition_ + (Vec2(lp.x, lp.y) - lastApplied_);
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(const Vec2& v) {
  AbsorbDirectMove();
  anchorMin_ = v;
  RefreshLayout();
}
void RectTransform::SetAnchorMax(const Vec2& v) {
  AbsorbDirectMove();
  anchorMax_ = v;
  RefreshLayout();
}
void RectTransform::SetPivot(const Vec2& v) {
  AbsorbDirectMove();
  pivot_ = v;
  RefreshLayout();
}
void RectTransform::SetAnchoredPosition(const Vec2& v) {
  // Absorbing before the assignment lets v replace a pending move; otherwise the layout would add
  // that move on top of v.
  AbsorbDirectMove();
  anchoredPosition_ = v;
  RefreshLayout();
}
void RectTransform::SetSizeDelta(const Vec2& v) {
  AbsorbDirectMove();
  sizeDelta_ = v;
  RefreshLayout();
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vec2(1.f) - pivot_); }

// Moves the lower-left corner and leaves offsetMax alone. With sizeDelta 100, pivot 0.5 and
// position 0, changing offsetMin from -50 to -30 gives offset 20, sizeDelta 80 and position 10, so
// offsetMax stays 50.
void RectTransform::SetOffsetMin(const Vec2& v) {
  AbsorbDirectMove();
  Vec2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (Vec2(1.f) - pivot_);
  RefreshLayout();
}

void RectTransform::SetOffsetMax(const Vec2& v) {
  AbsorbDirectMove();
  Vec2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += offset * pivot_;
  RefreshLayout();
}

void RectTransform::SetSize(const Vec2& size) {
  Rect p = parentRect();
  SetSizeDelta(size - p.size() * (anchorMax_ - anchorMin_));
}

void RectTransform::SetLayout(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot,
                              const Vec2& anchoredPosition, const Vec2& sizeDelta) {
  AbsorbDirectMove();
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  pivot_ = pivot;
  anchoredPosition_ = anchoredPosition;
  sizeDelta_ = sizeDelta;
  RefreshLayout();
}

void RectTransform::Stretch() {
  AbsorbDirectMove();
  anchorMin_ = Vec2(0.f);
  anchorMax_ = Vec2(1.f);
  anchoredPosition_ = Vec2(0.f);
  sizeDelta_ = Vec2(0.f);
  RefreshLayout();
}

Rect RectTransform::parentRect() const {
  if (auto* p = dynamic_cast<RectTransform*>(parent())) return p->rect();
  return {};
}

Rect RectTransform::rect() const { return RectWithin(parentRect()); }

Rect RectTransform::RectWithin(const Rect& p) const {
  Vec2 size = p.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
  Rect r = rect();
  const Mat4& m = localToWorldMatrix();
  corners[0] = Vec3(m * Vec4(r.x, r.y, 0.f, 1.f));
  corners[1] = Vec3(m * Vec4(r.x, r.y + r.height, 0.f, 1.f));
  corners[2] = Vec3(m * Vec4(r.x + r.width, r.y + r.height, 0.f, 1.f));
  corners[3] = Vec3(m * Vec4(r.x + r.width, r.y, 0.f, 1.f));
}

bool RectTransform::ContainsWorldPoint(const Vec2& point) const {
  // Into local space on the rect's plane (z = 0): fine for screen canvases, whose rects face the screen.
  Mat4 inv = glm::inverse(localToWorldMatrix());
  Vec4 local = inv * Vec4(point, 0.f, 1.f);
  return rect().Contains(Vec2(local.x, local.y));
}

void RectTransform::RefreshLayout() { RefreshLayoutWithin(parentRect()); }

void RectTransform::RefreshLayoutWithin(const Rect& p) {
  AbsorbDirectMove();
  // p is measured from the parent's pivot. For a parent 800 wide with pivot 0.5, p.x is -400, so
  // anchors at 0 with an anchored x of 30 give -370.
  Vec2 aMin = p.min() + p.size() * anchorMin_;
  Vec2 aMax = p.min() + p.size() * anchorMax_;
  Vec2 pos = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
  const Vec3& lp = localPosition();
  if (lp.x != pos.x || lp.y != pos.y) SetLocalPosition(Vec3(pos, lp.z));
  lastApplied_ = pos;
  applied_ = true;
  // Nothing below changes this rectangle: the children share it.
  const Rect own = RectWithin(p);
  // A child that is no RectTransform ends the descent on its branch.
  for (int i = 0; i < childCount(); ++i)
    if (auto* c = dynamic_cast<RectTransform*>(&GetChild(i))) c->RefreshLayoutWithin(own);
}

void RectTransform::VisitFields(FieldVisitor& v) {
  Transform::VisitFields(v);
  v.Field("anchorMin", anchorMin_);
  v.Field("anchorMax", anchorMax_);
  v.Field("pivot", pivot_);
  v.Field("anchoredPosition", anchoredPosition_);
  v.Field("sizeDelta", sizeDelta_);
  // Loaded values are the truth: the next layout must not read the old local position as a move.
  if (v.IsLoading()) applied_ = false;
}

}  // namespace engine
