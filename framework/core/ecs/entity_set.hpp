#pragma once
// A set of entities keyed by their registry index (see IndexedSet): the registry's set of registered
// entities.

#include <cstddef>

#include "framework/core/ecs/indexed_set.hpp"

namespace corvane {

class Entity;

class EntitySet {
 public:
  using const_iterator = IndexedSet<Entity*>::const_iterator;

  bool Contains(const Entity& entity) const;
  // False when the entity was there already (or has no registry index).
  bool Insert(Entity& entity);
  // False when the entity was not there.
  bool Erase(const Entity& entity);
  void Clear() { set_.Clear(); }

  std::size_t size() const { return set_.size(); }
  bool empty() const { return set_.empty(); }
  const_iterator begin() const { return set_.begin(); }
  const_iterator end() const { return set_.end(); }

 private:
  IndexedSet<Entity*> set_;
};

}  // namespace corvane
