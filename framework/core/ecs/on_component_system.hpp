#pragma once
// An entity-filtered system over one component type T: it requires T (besides its declared filters) and
// hands the T of each entering and leaving entity to OnComponentRegistered / OnComponentUnregistered.
// OnComponentRegistered sees the component before it joins AffectedComponents; OnComponentUnregistered
// after it left.

#include <algorithm>
#include <vector>

#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/indexed_set.hpp"
#include "framework/core/ecs/on_entity_system.hpp"

namespace corvane {

template <class T>
class OnComponentSystem : public OnEntitySystem {
  ENGINE_OBJECT(OnComponentSystem, OnEntitySystem)

 public:
  // The T components of the affected entities, keyed by their entity.
  class ComponentSet {
   public:
    using const_iterator = typename IndexedSet<T*>::const_iterator;
    bool Contains(const T& component) const {
      return std::find(set_.begin(), set_.end(), &component) != set_.end();
    }
    std::size_t size() const { return set_.size(); }
    bool empty() const { return set_.empty(); }
    const_iterator begin() const { return set_.begin(); }
    const_iterator end() const { return set_.end(); }

   private:
    friend class OnComponentSystem;
    IndexedSet<T*> set_;
  };

  const ComponentSet& AffectedComponents() const { return affectedComponents_; }

  virtual void OnComponentRegistered(T& /*component*/) {}
  virtual void OnComponentUnregistered(T& /*component*/) {}

  std::vector<const engine::TypeKey*> AdditionalRequiredComponents() const override {
    return {&engine::TypeKeyOf<T>()};
  }

  void OnEntityRegistered(Entity& entity) override {
    T* component = entity.EComponent<T>();
    if (!component) return;
    OnComponentRegistered(*component);
    affectedComponents_.set_.Insert(entity.RegistryIndex(), component);
  }
  void OnEntityUnregistered(Entity& entity) override {
    T* component = entity.EComponent<T>();
    affectedComponents_.set_.Erase(entity.RegistryIndex());
    if (component) OnComponentUnregistered(*component);
  }

  void OnEnable() override {
    affectedComponents_.set_.Clear();
    OnEntitySystem::OnEnable();
  }
  void OnDisable() override {
    affectedComponents_.set_.Clear();
    OnEntitySystem::OnDisable();
  }

 private:
  ComponentSet affectedComponents_;
};

}  // namespace corvane
