#include "game/ui/aim_marker_view.hpp"

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace game {

void AimMarkerView::VisitFields(engine::FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("_animator", _animator);
  v.Field("_ring", _ring);
  v.Field("_idleColor", _idleColor);
  v.Field("_placementColor", _placementColor);
  v.Field("_enemyColor", _enemyColor);
  v.Field("_hitScale", _hitScale);
}

void AimMarkerView::OnUpdate() {
  engine::Animator* animator = _animator.Get();
  engine::Image* ring = _ring.Get();
  if (!animator || !ring) return;
  const bool enemy = animator->GetBool("HitEnemy");
  const bool placement = animator->GetBool("HitPlacement");
  const engine::Color target = enemy ? _enemyColor : placement ? _placementColor : _idleColor;
  const float scale = enemy || placement ? _hitScale : 1.f;
  // Frame-rate independent easing: the same share of the gap closes per second whatever the frame time.
  const float t = 1.f - std::exp(-engine::Time::unscaledDeltaTime() * 3.f / EASE_TIME);
  ring->SetColor(ring->color() + (target - ring->color()) * t);
  engine::Transform& tr = ring->transform();
  const float s = tr.localScale().x + (scale - tr.localScale().x) * t;
  tr.SetLocalScale(engine::Vec3(s, s, 1.f));
}

}  // namespace game
