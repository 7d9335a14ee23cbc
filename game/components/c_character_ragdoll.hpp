#pragma once
// The bone bodies of an animated character (the hero or an enemy). While the character lives they are
// kinematic and follow the animation; RagdollIsEnabled true hands them to the physics world and the
// body collapses. CSCharacterRagdoll applies the flag.
//
// Bodies are recognised by their scene objects' names, case-sensitively, by substring: "mixamo" marks a
// bone body, "Head" the head (the aim point on a character). The root object carries a collider, which
// becomes a trigger once the system takes the character.

#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/ecs/entity_component.hpp"

namespace game {

class CCharacterRagdoll final : public corvane::EntityComponent<CCharacterRagdoll> {
  ENGINE_OBJECT(CCharacterRagdoll, corvane::EntityComponent<CCharacterRagdoll>)

 public:
  // True: bones simulated; false: bones kinematic. Only ever switched to true, on death.
  engine::ObservableValue<bool> RagdollIsEnabled{false};

  const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }
  engine::Rigidbody* Head() const { return head_.Get(); }

  // Every body of the root and its descendants, inactive ones included, depth first: those named
  // "mixamo" become the bone list, the last one named "Head" the head.
  void CacheRigidbodies();

  // Authoring operations (never called during play); each caches the bodies first.
  // Projection on for every bone body that has a character joint.
  void UpdateProjection();
  // Drag and angular drag of every bone body from _drag and _angularDrag.
  void UpdateDrag();
  // Removes, at once, every bone body with its first collider and its first joint.
  void DeleteRigidbodies();

  void OnComponentCreation() override { CacheRigidbodies(); }
  void VisitFields(engine::FieldVisitor& v) override;

 private:
  float _drag = 1.f;
  float _angularDrag = 0.05f;
  std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
  engine::Ref<engine::Rigidbody> head_;
};

}  // namespace game
