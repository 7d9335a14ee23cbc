#pragma once
// The hero's look: its animator, whose parameters the aiming and the rope drive ("DotZ", "Shot",
// "TopJump", "BottomJump", and layer 1 as the shooting layer).

#include "engine/animation/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "framework/core/ecs/entity_component.hpp"

namespace game {

class CPlayerView final : public corvane::EntityComponent<CPlayerView> {
  ENGINE_OBJECT(CPlayerView, corvane::EntityComponent<CPlayerView>)

 public:
  engine::Animator* Animator() const { return _animator.Get(); }
  void SetAnimator(engine::Animator* animator) { _animator = engine::Ref<engine::Animator>(animator); }

  void VisitFields(engine::FieldVisitor& v) override;

 private:
  engine::Ref<engine::Animator> _animator;
};

}  // namespace game
