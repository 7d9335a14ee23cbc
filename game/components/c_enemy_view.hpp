#pragma once
// CEnemyView: the looks of an enemy, on the object that holds its animator. The body mesh (its material
// takes "_Blend" when the enemy is cocooned), the cocoon object, the head look-at that the state machine
// sets, and the animator's IK pass handed on as a command.

#include "engine/animation/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "framework/core/ecs/entity_component.hpp"

namespace game {

class CEnemyView final : public corvane::EntityComponent<CEnemyView> {
  ENGINE_OBJECT(CEnemyView, corvane::EntityComponent<CEnemyView>)

 public:
  engine::Animator* Animator() const { return _animator.Get(); }
  void SetAnimator(engine::Animator* animator) { _animator = engine::Ref<engine::Animator>(animator); }
  engine::SkinnedMeshRenderer* MeshRenderer() const { return _meshRenderer.Get(); }
  void SetMeshRenderer(engine::SkinnedMeshRenderer* renderer) {
    _meshRenderer = engine::Ref<engine::SkinnedMeshRenderer>(renderer);
  }
  engine::SceneObject* CoconGo() const { return _coconGo.Get(); }
  void SetCoconGo(engine::SceneObject* cocoon) { _coconGo = engine::Ref<engine::SceneObject>(cocoon); }

  bool AnimLookAt = false;
  engine::Ref<engine::Transform> AnimLookAtTarget;
  // Executed with the layer index whenever the animator runs its IK pass on this object.
  engine::CommandStream<int> AnimatorIK;

  void OnAnimatorIK(int layer) override { AnimatorIK.Execute(layer); }

  void VisitFields(engine::FieldVisitor& v) override {
    EntityComponent::VisitFields(v);
    v.Field("_animator", _animator);
    v.Field("_meshRenderer", _meshRenderer);
    v.Field("_coconGo", _coconGo);
  }

 private:
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::SkinnedMeshRenderer> _meshRenderer;
  engine::Ref<engine::SceneObject> _coconGo;
};

}  // namespace game
