#pragma once
// The aim marker's two states, driven by the animator's bools that the aiming sets: "HitPlacement"
// (the aim is on a perch the hero can jump to) and "HitEnemy" (on a living enemy). The ring takes the
// state's colour and grows a little, easing there in a tenth of a second, so a player sees at a glance
// whether releasing will jump, grab, or do nothing.

#include "engine/animation/animator.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/image.hpp"

namespace game {

class AimMarkerView final : public engine::Behaviour {
  ENGINE_OBJECT(AimMarkerView, engine::Behaviour)

 public:
  // Seconds to ease most of the way to a new state.
  static constexpr float EASE_TIME = 0.1f;

  void VisitFields(engine::FieldVisitor& v) override;
  void OnUpdate() override;

 private:
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::Image> _ring;
  engine::Color _idleColor{0.06f, 0.08f, 0.11f, 0.56f};
  engine::Color _placementColor{0.12f, 0.64f, 1.f, 0.9f};
  engine::Color _enemyColor{1.f, 0.27f, 0.2f, 0.92f};
  float _hitScale = 1.3f;
};

}  // namespace game
