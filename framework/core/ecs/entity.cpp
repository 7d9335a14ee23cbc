#include "framework/core/ecs/entity.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "framework/core/ecs/entities_container.hpp"

namespace corvane {

Entity::~Entity() { ReleaseIndex(); }

void Entity::OnCreate() {
  engine::SceneObject& go = gameObject();
  for (int i = 0; i < go.componentCount(); ++i) {
    engine::Component& c = go.GetComponentAt(i);
    if (c.GetType().IsA<EntityComponent<>>()) Catalog(static_cast<EntityComponent<>&>(c));
  }
  entitiesContainer_ = EntitiesContainer::Instance();
  if (EntitiesContainer* container = entitiesContainer_.Get()) index_ = container->AcquireIndex();
}

void Entity::OnEnable() {
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->RegisterEntity(*this);
}

void Entity::OnDisable() {
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->UnregisterEntity(*this);
}

void Entity::OnLateUpdate() {
  if (!NeedToUpdateRegistration) return;
  NeedToUpdateRegistration = false;
  UpdateRegistration();
}

void Entity::OnDestroy() { ReleaseIndex(); }

void Entity::UpdateRegistration() {
  if (!gameObject().activeSelf()) return;
  enabled_.Clear();
  for (const auto& [type, ref] : allComponents_) {
    // A destroyed component counts as not enabled.
    if (EntityComponent<>* c = ref.Get(); c && c->enabled()) enabled_.Insert(type);
  }
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->UpdateEntityRegistration(*this);
}

bool Entity::Catalog(EntityComponent<>& component) {
  const engine::TypeKey& type = component.GetType();
  for (const auto& entry : allComponents_) {
    if (entry.first != &type) continue;
    if (entry.second.Get() == &component) return true;
    // Reported once per component: the entity's creation and the component's start both try.
    for (const void* r : rejected_)
      if (r == &component) return false;
    rejected_.push_back(&component);
    engine::Log::Error("[Entity]: Couldn't catalog component " + std::string(type.Name()) + " -> " +
                           gameObject().GetName() + "! Another component of this type is already cataloged.",
                       &gameObject());
    return false;
  }
  allComponents_.emplace_back(&type, engine::Ref<EntityComponent<>>(&component));
  return true;
}

EntityComponent<>* Entity::Find(const engine::TypeKey& type) const {
  for (const auto& entry : allComponents_)
    if (entry.first == &type) return entry.second.Get();
  return nullptr;
}

void Entity::ReleaseIndex() {
  if (index_ == kNoIndex) return;
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->ReleaseIndex(index_);
  index_ = kNoIndex;
}

}  // namespace corvane
