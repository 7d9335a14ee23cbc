#include "framework/core/ecs/entity.hpp"

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "framework/core/ecs/component_bit.hpp"
#include "framework/core/ecs/entities_container.hpp"

namespace corvane {

Entity::~Entity() {
  for (Catalogued& entry : allComponents_)
    if (entry.component) {
      entry.component->cataloguedIn_ = nullptr;
      entry.component->ownerCatalogues_ = false;
    }
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->EntityGone(*this);
  Leave();
}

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
  EntitiesContainer* container = entitiesContainer_.Get();
  if (!container) return;
  // A flag raised while the entity was away is served now that it is back. Queued first: a hook told of
  // the registration may destroy the entity at once, and nothing of it is touched after that.
  if (needToUpdateRegistration_) Queue();
  container->RegisterEntity(*this);
}

void Entity::OnDisable() {
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->UnregisterEntity(*this);
}

void Entity::OnDestroy() {
  // A hook that destroys the entity at once while its leaving is being announced: the listeners not told
  // yet hear of it now, while it is whole.
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->EntityDestroying(*this);
  Leave();
}

void Entity::SetNeedToUpdateRegistration(bool value) {
  needToUpdateRegistration_ = value;
  if (value) Queue();
}

void Entity::Queue() {
  if (queueSlot_ != kNoIndex) return;
  if (EntitiesContainer* container = entitiesContainer_.Get()) container->QueueRecomputation(*this);
}

void Entity::Leave() {
  EntitiesContainer* container = entitiesContainer_.Get();
  if (!container) return;
  if (queueSlot_ != kNoIndex) container->DropRecomputation(*this);
  if (index_ != kNoIndex) container->ReleaseIndex(index_);
  index_ = kNoIndex;
}

void Entity::UpdateRegistration() {
  if (gameObject().activeSelf()) Recompute();
}

void Entity::Recompute() {
  // The enabled components, kept current by their own enable and disable handlers; a destroyed component
  // counts as not enabled.
  const std::uint64_t changed = enabled_.FirstWord() ^ live_.FirstWord();
  const bool changedBeyond = !enabled_.SameBeyondFirstWord(live_);
  enabled_.Assign(live_);
  if (EntitiesContainer* container = entitiesContainer_.Get())
    container->UpdateEntityRegistration(*this, changed, changedBeyond);
}

bool Entity::Catalog(EntityComponent<>& component) {
  const engine::TypeKey& type = component.GetType();
  for (const Catalogued& entry : allComponents_) {
    if (entry.type != &type) continue;
    if (entry.component == &component) return true;
    // Reported once per component: the entity's creation and the component's start both try. Handles of
    // destroyed components go first, so a newcomer at a reused address is still reported.
    std::erase_if(rejected_, [](const engine::Ref<EntityComponent<>>& r) { return !r; });
    for (const engine::Ref<EntityComponent<>>& r : rejected_)
      if (r.Get() == &component) return false;
    rejected_.emplace_back(&component);
    engine::Log::Error("[Entity]: Couldn't catalog component " + std::string(type.Name()) + " -> " +
                           gameObject().GetName() + "! Another component of this type is already cataloged.",
                       &gameObject());
    return false;
  }
  allComponents_.push_back(Catalogued{&type, &component});
  component.cataloguedIn_ = this;
  component.bit_ = ComponentBit(type);
  ComponentSwitched(component.bit_, component.isActiveAndEnabled());
  return true;
}

void Entity::Forget(const EntityComponent<>& component) {
  // The entry goes with its component: a later component of the type takes its place.
  std::erase_if(allComponents_, [&component](const Catalogued& entry) { return entry.component == &component; });
  ComponentSwitched(component.bit_, false);
}

EntityComponent<>* Entity::Find(const engine::TypeKey& type) const {
  for (const Catalogued& entry : allComponents_)
    if (entry.type == &type) return entry.component;
  return nullptr;
}

}  // namespace corvane
