/*
 * Membership hangs on the registry index alone, so an entity's index must stay the same from its
 * insertion to its erasure.
 */
#include "framework/core/ecs/entity_set.hpp"

#include "framework/core/ecs/entity.hpp"

namespace corvane {

bool EntitySet::Contains(const Entity& entity) const { return set_.Contains(entity.RegistryIndex()); }
bool EntitySet::Insert(Entity& entity) { return set_.Insert(entity.RegistryIndex(), &entity); }
bool EntitySet::Erase(const Entity& entity) { return set_.Erase(entity.RegistryIndex()); }

}  // namespace corvane
