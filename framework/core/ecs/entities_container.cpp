#include "framework/core/ecs/entities_container.hpp"

#include "framework/core/ecs/entity.hpp"

namespace corvane {

void EntitiesContainer::RegisterEntity(Entity& entity) {
  if (!registered_.Insert(entity)) return;
  EntityRegistered.Execute(&entity);
}

void EntitiesContainer::UnregisterEntity(Entity& entity) {
  if (!registered_.Erase(entity)) return;
  EntityUnregistered.Execute(&entity);
}

void EntitiesContainer::UpdateEntityRegistration(Entity& entity) {
  if (!registered_.Contains(entity)) return;
  EntityRegistrationUpdated.Execute(&entity);
}

std::vector<Entity*> EntitiesContainer::GetAllEntitiesWithComponent(const engine::TypeKey& componentType) const {
  std::vector<Entity*> out;
  for (Entity* e : registered_)
    if (e->EnabledComponents().Contains(componentType)) out.push_back(e);
  return out;
}

std::uint32_t EntitiesContainer::AcquireIndex() {
  if (!freeIndices_.empty()) {
    std::uint32_t index = freeIndices_.back();
    freeIndices_.pop_back();
    return index;
  }
  return nextIndex_++;
}

void EntitiesContainer::ReleaseIndex(std::uint32_t index) { freeIndices_.push_back(index); }

}  // namespace corvane
