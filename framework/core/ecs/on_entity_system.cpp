#include "framework/core/ecs/on_entity_system.hpp"

#include "engine/async/operation_canceled_error.hpp"
#include "framework/core/ecs/entities_container.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "framework/core/extensions/ienumerable_extension.hpp"

namespace corvane {

OnEntitySystem::OnEntitySystem() = default;
OnEntitySystem::~OnEntitySystem() = default;

void OnEntitySystem::OnCreate() {
  BaseSystem::OnCreate();
  const engine::TypeKey& type = GetType();
  if (const auto* with = type.GetAttribute<OnEntitiesWithComponentsAttribute>())
    for (const engine::TypeKey* t : with->components) requiredComponents_.Insert(t);
  for (const engine::TypeKey* t : AdditionalRequiredComponents()) requiredComponents_.Insert(t);
  if (const auto* without = type.GetAttribute<OnEntitiesWithoutComponentsAttribute>())
    for (const engine::TypeKey* t : without->components) excludedComponents_.Insert(t);
  for (const engine::TypeKey* t : AdditionalExcludedComponents()) excludedComponents_.Insert(t);
  entitiesContainer_ = EntitiesContainer::Instance();
}

void OnEntitySystem::OnEnable() {
  affectedEntities_.Clear();
  BaseSystem::OnEnable();
}

void OnEntitySystem::OnDisable() {
  BaseSystem::OnDisable();
  DisposeAllBags();
  affectedEntities_.Clear();
}

bool OnEntitySystem::IsEntitySuited(const Entity& entity) const {
  const TypeSet& enabled = entity.EnabledComponents();
  return IEnumerableExtension::ContainsAllItems(enabled, requiredComponents_) &&
         !IEnumerableExtension::ContainsAnyItems(enabled, excludedComponents_);
}

engine::Task<> OnEntitySystem::Initialization(engine::CancellationToken token) {
  Initialized().SetValue(false);
  co_await OnSystemEnable();
  token.ThrowIfCancellationRequested();

  affectedEntities_.Clear();
  if (EntitiesContainer* container = entitiesContainer_.Get()) {
    for (Entity* e : container->RegisteredEntities())
      if (IsEntitySuited(*e)) affectedEntities_.Insert(*e);
    // A copy: the hooks may change the set.
    const std::vector<Entity*> initial(affectedEntities_.begin(), affectedEntities_.end());
    for (Entity* e : initial) {
      CreateBag(*e);
      OnEntityRegistered(*e);
    }
    LifetimeDisposables.Add(container->EntityRegistered.Subscribe([this](Entity* const& e) { HandleRegistered(*e); }));
    LifetimeDisposables.Add(
        container->EntityUnregistered.Subscribe([this](Entity* const& e) { HandleUnregistered(*e); }));
    LifetimeDisposables.Add(
        container->EntityRegistrationUpdated.Subscribe([this](Entity* const& e) { HandleUpdated(*e); }));
  }
  Initialized().SetValue(true);
}

void OnEntitySystem::HandleRegistered(Entity& entity) {
  if (!IsEntitySuited(entity) || affectedEntities_.Contains(entity)) return;
  Add(entity);
}

void OnEntitySystem::HandleUnregistered(Entity& entity) {
  if (IsEntitySuited(entity)) Remove(entity);
}

void OnEntitySystem::HandleUpdated(Entity& entity) {
  const bool suited = IsEntitySuited(entity);
  const bool affected = affectedEntities_.Contains(entity);
  if (suited && !affected) {
    Add(entity);
  } else if (!suited && affected) {
    Remove(entity);
  }
}

void OnEntitySystem::Add(Entity& entity) {
  CreateBag(entity);
  OnEntityRegistered(entity);
  // The hook may have made the entity leave again (its bag is gone then): it stays out.
  if (bagged_.Contains(entity)) affectedEntities_.Insert(entity);
}

void OnEntitySystem::Remove(Entity& entity) {
  const bool wasAffected = affectedEntities_.Erase(entity);
  const bool hadBag = DisposeBag(entity);
  // Only an entity that entered leaves: an unregistration hook never runs without its registration.
  if (wasAffected || hadBag) OnEntityUnregistered(entity);
}

void OnEntitySystem::AddToEntityDisposable(const Entity& entity, engine::Disposable disposable) {
  const std::uint32_t index = entity.RegistryIndex();
  if (index < bags_.size() && bags_[index]) {
    bags_[index]->Add(std::move(disposable));
    return;
  }
  // No bag: nobody would ever end it, so it ends here, when the handle goes out of scope.
}

void OnEntitySystem::CreateBag(Entity& entity) {
  const std::uint32_t index = entity.RegistryIndex();
  if (index == Entity::kNoIndex) return;
  if (index >= bags_.size()) bags_.resize(static_cast<std::size_t>(index) + 1);
  if (bags_[index]) return;
  if (!spareBags_.empty()) {
    bags_[index] = std::move(spareBags_.back());
    spareBags_.pop_back();
  } else {
    bags_[index] = std::make_unique<engine::SubscriptionBag>();
  }
  bagged_.Insert(entity);
}

bool OnEntitySystem::DisposeBag(const Entity& entity) {
  const std::uint32_t index = entity.RegistryIndex();
  if (index >= bags_.size() || !bags_[index]) return false;
  // Out of the table before disposing, so that a disposal that reaches back here finds no bag.
  std::unique_ptr<engine::SubscriptionBag> bag = std::move(bags_[index]);
  bagged_.Erase(entity);
  bag->Clear();
  spareBags_.push_back(std::move(bag));
  return true;
}

void OnEntitySystem::DisposeAllBags() {
  const std::vector<Entity*> bagged(bagged_.begin(), bagged_.end());
  for (Entity* e : bagged) DisposeBag(*e);
}

}  // namespace corvane
