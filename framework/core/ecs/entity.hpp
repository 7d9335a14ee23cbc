#pragma once
// An entity: the behaviour that makes a scene object an entity. It catalogues the object's components by
// exact concrete type, tracks which of them were enabled at its last recomputation, and keeps its entry
// in the EntitiesContainer (registered exactly while it is enabled on an active object).
//
// The recomputation happens in the entity's after-update step when NeedToUpdateRegistration is raised
// (by its components as they start, enable or disable), so an entity joins the systems that suit it at
// the end of the frame in which its components first start.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "framework/core/ecs/type_set.hpp"

namespace corvane {

class EntitiesContainer;

class Entity final : public engine::Behaviour {
  ENGINE_OBJECT(Entity, engine::Behaviour)

 public:
  static constexpr std::uint32_t kNoIndex = 0xffffffffu;

  Entity() = default;
  ~Entity() override;

  // The component of exactly type T, enabled or not; null when the entity has none (or it was destroyed).
  template <class T>
  T* EComponent() const;
  // The existing T, or a new one attached to the object and catalogued.
  template <class T>
  T& AddEComponent();
  // Attaches a missing T first.
  template <class T>
  void EnableComponent();
  // Nothing when the entity has no T.
  template <class T>
  void DisableComponent();

  // Types of the components that were enabled at the last recomputation; empty before the first.
  const TypeSet& EnabledComponents() const { return enabled_; }

  // Asks for a recomputation in the next after-update step.
  bool NeedToUpdateRegistration = false;
  // Recomputes the enabled types and announces it; nothing while the object is inactive by its own flag.
  void UpdateRegistration();

  // Key of this entity in the registry's and the systems' sparse sets; kNoIndex without a registry.
  std::uint32_t RegistryIndex() const { return index_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  friend class EntityComponent<void>;
  // Enters a component under its concrete type; false (and an error line) for a second one of a type.
  bool Catalog(EntityComponent<>& component);
  EntityComponent<>* Find(const engine::TypeKey& type) const;
  void ReleaseIndex();

  engine::Ref<EntitiesContainer> entitiesContainer_;
  std::vector<std::pair<const engine::TypeKey*, engine::Ref<EntityComponent<>>>> allComponents_;
  TypeSet enabled_;
  std::vector<const void*> rejected_;  // identities only, never dereferenced
  std::uint32_t index_ = kNoIndex;
};

template <class T>
T* Entity::EComponent() const {
  return static_cast<T*>(Find(engine::TypeKeyOf<T>()));
}

template <class T>
T& Entity::AddEComponent() {
  static_assert(std::is_base_of_v<EntityComponent<>, T>, "AddEComponent takes an entity component type");
  if (T* existing = EComponent<T>()) return *existing;
  T& added = gameObject().AddComponent<T>();
  Catalog(added);
  return added;
}

template <class T>
void Entity::EnableComponent() {
  AddEComponent<T>().Enable();
}

template <class T>
void Entity::DisableComponent() {
  if (T* c = EComponent<T>()) c->Disable();
}

}  // namespace corvane
