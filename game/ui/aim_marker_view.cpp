/*
 * Eases the marker's colour, scale and angle towards targets chosen from the animator's bools. The
 * Target methods each ask CurrentState afresh, OnLateUpdate closes part of the gap, and Apply
 * stores the result as the start of the next frame's step. Snap goes through Apply too, so easing
 * continues from the snapped look.
 */
#include "game/ui/aim_marker_view.hpp"

#include <cmath>

#include "engine/core/time.hpp"

namespace game {

void AimMarkerView::VisitFields(engine::FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("_animator", _animator);
  v.Field("_reticle", _reticle);
  v.Field("_tinted", _tinted);
  v.Field("_idleColor", _idleColor);
  v.Field("_placementColor", _placementColor);
  v.Field("_enemyColor", _enemyColor);
  v.Field("_perchMaterial", _perchMaterial);
  v.Field("_placementScale", _placementScale);
  v.Field("_enemyScale", _enemyScale);
  v.Field("_enemyAngle", _enemyAngle);
}

AimMarkerView::State AimMarkerView::CurrentState() const {
  const engine::Animator* animator = _animator.Get();
  // Without an animator the marker rests in the idle look.
  if (!animator) return State::Idle;
  if (animator->GetBool(HIT_ENEMY)) return State::Enemy;
  if (animator->GetBool(HIT_PLACEMENT)) return State::Placement;
  return State::Idle;
}

engine::Color AimMarkerView::TargetColor() const {
  switch (CurrentState()) {
    case State::Enemy:
      return _enemyColor;
    case State::Placement: {
      if (!_perchMaterial) return _placementColor;
      engine::Color c = _perchMaterial->color();
      // Only the material's hue is borrowed; opacity stays with _placementColor, so a translucent
      // perch does not fade the marker.
      c.a = _placementColor.a;
      return c;
    }
    case State::Idle:
      break;
  }
  return _idleColor;
}

float AimMarkerView::TargetScale() const {
  switch (CurrentState()) {
    case State::Enemy:
      return _enemyScale;
    case State::Placement:
      return _placementScale;
    case State::Idle:
      break;
  }
  return 1.f;
}

float AimMarkerView::TargetAngle() const {
  return CurrentState() == State::Enemy ? _enemyAngle : 0.f;
}

void AimMarkerView::Snap() {
  Apply(TargetColor(), TargetScale(), TargetAngle());
}

void AimMarkerView::OnLateUpdate() {
  // The same share of the gap closes per second whatever the frame time: e^-3 is 5 % left.
  const float t = 1.f - std::exp(-engine::Time::unscaledDeltaTime() * 3.f / EASE_TIME);
  // At 0.016 s a frame t is about 0.38, so a scale going from 1 to 1.45 reaches about 1.17 after
  // one frame.
  Apply(color_ + (TargetColor() - color_) * t, scale_ + (TargetScale() - scale_) * t,
        angle_ + (TargetAngle() - angle_) * t);
}

void AimMarkerView::Apply(const engine::Color& color, float scale, float angle) {
  // Stored even when there is no reticle or graphic to draw on, since the next step starts from
  // these values.
  color_ = color;
  scale_ = scale;
  angle_ = angle;
  for (const engine::Ref<engine::Graphic>& g : _tinted)
    if (engine::Graphic* graphic = g.Get()) graphic->SetColor(color);
  if (engine::RectTransform* reticle = _reticle.Get()) {
    reticle->SetLocalScale(engine::Vec3(scale, scale, 1.f));
    reticle->SetLocalEulerAngles(engine::Vec3(0.f, 0.f, angle));
  }
}

}  // namespace game
