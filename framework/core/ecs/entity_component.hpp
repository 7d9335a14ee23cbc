#pragma once
// Components of entities: data, observable values and command streams; the logic lives in systems.
//
// EntityComponent<> is the common base the entity catalogues; a component class derives from
// EntityComponent<T> over itself (`class CEnemy : public EntityComponent<CEnemy>`) and declares
// ENGINE_OBJECT(CEnemy, corvane::EntityComponent<CEnemy>); a class derived from a component declares its
// own ENGINE_OBJECT too. It overrides the three hooks below, never the engine's lifecycle handlers:
// declaring one of those is reported when the component is constructed onto its object, by its
// concrete class (what the class itself declares; inherited handlers do not count).
//
// Switching a component on or off does not change its entity's announced types at once: it raises the
// entity's NeedToUpdateRegistration, and the entity recomputes its enabled types in its after-update step.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "framework/core/ecs/entities_container.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace corvane {

class Entity;

template <class T = void>
class EntityComponent;

template <>
class EntityComponent<void> : public MBWithLog {
  ENGINE_OBJECT(EntityComponent<void>, MBWithLog)

 private:
  // First among the fields: every switch reads them, and here they share a cache line with the
  // engine's own flags.
  // The entity whose catalogue holds this component; each clears the other's link when it goes first.
  Entity* cataloguedIn_ = nullptr;
  std::uint32_t bit_ = 0;         // ComponentBit of the concrete type, once catalogued
  bool ownerCatalogues_ = false;  // parentEntity_ is cataloguedIn_: the flag is raised without the Ref

 public:
  // Emptied (every subscription disposed) each time the component is disabled; refilled after.
  engine::SubscriptionBag LifetimeDisposables;

  // The owning entity; null before the component's first start.
  Entity* entity() const { return parentEntity_.Get(); }

  void Enable() {
    if (!enabled()) SetEnabled(true);
  }
  void Disable() {
    if (enabled()) SetEnabled(false);
  }

  // Called once when the component is created (before it is first enabled), each time it becomes
  // enabled, and each time it becomes disabled (after LifetimeDisposables was emptied).
  virtual void OnComponentCreation() {}
  virtual void OnComponentEnable() {}
  virtual void OnComponentDisable() {}

  EntityComponent() = default;
  ~EntityComponent() override;

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  // The prohibited-handler check, once per component placed on an object.
  void OnAttached() final;

 private:
  friend class Entity;
  void RaiseEntityFlag() const;
  engine::Ref<Entity> parentEntity_;
};

template <class T>
class EntityComponent : public EntityComponent<void> {
  ENGINE_OBJECT(EntityComponent, EntityComponent<void>)

 public:
  EntityComponent() {
    static_assert(std::is_same_v<typename T::EngineSelf, T>,
                  "declare ENGINE_OBJECT(T, corvane::EntityComponent<T>) in the component class");
  }

  // The registered entities whose last computed enabled types hold T; empty once the registry is gone.
  static std::vector<Entity*> GetAllEntities() {
    EntitiesContainer* container = EntitiesContainer::Instance();
    return container ? container->GetAllEntitiesWithComponent(engine::TypeKeyOf<T>()) : std::vector<Entity*>{};
  }
};

}  // namespace corvane
