#pragma once
// The aim marker's look, driven by the two bools of its animator that the aiming sets every frame:
//
//   idle          a light crosshair ("+")
//   HitPlacement  the perch colour, a little larger: releasing jumps there
//   HitEnemy      red, larger and turned into an "x": releasing grabs the enemy (wins over HitPlacement)
//
// Each state eases in over about EASE_TIME of unscaled time, read after the aiming's update so the marker
// answers in the same frame. With a perch material set, the placement colour is that material's colour
// at the moment (colour schemes restyle perches between levels).

#include <memory>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace game {

class AimMarkerView final : public engine::Behaviour {
  ENGINE_OBJECT(AimMarkerView, engine::Behaviour)

 public:
  static constexpr const char* HIT_ENEMY = "HitEnemy";
  static constexpr const char* HIT_PLACEMENT = "HitPlacement";
  // Seconds to close most (95 %) of the way to a new state.
  static constexpr float EASE_TIME = 0.1f;

  enum class State { Idle, Placement, Enemy };
  State CurrentState() const;
  // What the marker eases towards in the current state.
  engine::Color TargetColor() const;
  float TargetScale() const;
  float TargetAngle() const;

  // Jumps to the current state's look at once (a window that shows).
  void Snap();

  void OnEnable() override { Snap(); }
  void OnLateUpdate() override;
  void VisitFields(engine::FieldVisitor& v) override;

 private:
  void Apply(const engine::Color& color, float scale, float angle);

  engine::Ref<engine::Animator> _animator;
  // Scaled and turned as a whole; coloured piece by piece.
  engine::Ref<engine::RectTransform> _reticle;
  std::vector<engine::Ref<engine::Graphic>> _tinted;
  engine::Color _idleColor{1.f, 1.f, 1.f, 0.9f};
  engine::Color _placementColor{0.12f, 0.64f, 1.f, 1.f};
  engine::Color _enemyColor{1.f, 0.18f, 0.16f, 1.f};
  // Unset: _placementColor.
  std::shared_ptr<engine::Material> _perchMaterial;
  float _placementScale = 1.2f;
  float _enemyScale = 1.45f;
  float _enemyAngle = 45.f;
  engine::Color color_{1.f};
  float scale_ = 1.f;
  float angle_ = 0.f;
};

}  // namespace game
