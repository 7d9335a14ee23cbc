#include "framework/core/ecs/on_entity_system.hpp"

#include "framework/core/ecs/entities_container.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/system_attributes.hpp"

namespace corvane {

OnEntitySystem::OnEntitySystem() = default;

OnEntitySystem::~OnEntitySystem() {
  if (EntitiesContainer* container = entitiesContainer_.Get(); container && slot_ != 0xffffffffu)
    container->ReleaseSystemSlot(slot_);
}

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
  if (EntitiesContainer* container = entitiesContainer_.Get()) slot_ = container->AcquireSystemSlot();
  affectedEntities_.slot_ = slot_;
}


bool OnEntitySystem::AffectedSet::Contains(const Entity& entity) const {
  return slot_ != 0xffffffffu && (entity.SystemState(slot_) & kAffected) != 0;
}

void OnEntitySystem::AffectedSet::Insert(Entity& entity) {
  std::uint32_t at;
  if (!free_.empty()) {
    at = free_.back();
    free_.pop_back();
    places_[at] = &entity;
  } else {
    at = static_cast<std::uint32_t>(places_.size());
    places_.push_back(&entity);
  }
  entity.SetSystemPosition(slot_, at);
}

void OnEntitySystem::AffectedSet::Erase(Entity& entity) {
  const std::uint32_t at = entity.SystemPosition(slot_);
  places_[at] = nullptr;
  free_.push_back(at);
  // Amortised over the removals that made the holes: iteration stays proportional to the members.
  if (free_.size() > 64 && free_.size() * 2 > places_.size()) Compact();
}

void OnEntitySystem::AffectedSet::Compact() {
  ++moves_;
  std::uint32_t w = 0;
  for (Entity* e : places_) {
    if (!e) continue;
    e->SetSystemPosition(slot_, w);
    places_[w++] = e;
  }
  places_.resize(w);
  free_.clear();
}

void OnEntitySystem::AffectedSet::Clear() {
  ++moves_;
  places_.clear();
  free_.clear();
}

void OnEntitySystem::OnEnable() {
  DropEveryEntity();
  BaseSystem::OnEnable();
}

void OnEntitySystem::OnDisable() {
  BaseSystem::OnDisable();
  DropEveryEntity();
}

void OnEntitySystem::OnDestroy() {
  BaseSystem::OnDestroy();
  if (EntitiesContainer* container = entitiesContainer_.Get(); container && slot_ != 0xffffffffu)
    container->ReleaseSystemSlot(slot_);
  slot_ = 0xffffffffu;
  affectedEntities_.slot_ = slot_;
}

engine::Task<> OnEntitySystem::Initialization(engine::CancellationToken token) {
  Initialized().SetValue(false);
  co_await OnSystemEnable();
  token.ThrowIfCancellationRequested();
  TakeRegisteredEntities(token);
  Initialized().SetValue(true);
}

void OnEntitySystem::TakeRegisteredEntities(const engine::CancellationToken& token) {
  DropEveryEntity();
  EntitiesContainer* container = entitiesContainer_.Get();
  if (!container || slot_ == 0xffffffffu) return;
  // Listening first: whatever the hooks below do to the registry reaches the system as it would later.
  LifetimeDisposables.Add(container->Watch(*this));
  for (Entity* e : container->RegisteredEntities()) {
    if (!IsEntitySuited(*e)) continue;
    affectedEntities_.Insert(*e);
    e->SetSystemState(slot_, kAffected);
  }
  // By place, without a copy: an entity that leaves empties its place (a destroyed one is never read
  // again), one that joins meanwhile has had its hook. Only a compaction moves the others: start over.
  std::uint32_t moves = affectedEntities_.moves_;
  for (std::size_t i = 0; i < affectedEntities_.places_.size(); ++i) {
    if (affectedEntities_.moves_ != moves) {
      moves = affectedEntities_.moves_;
      i = static_cast<std::size_t>(-1);
      continue;
    }
    Entity* e = affectedEntities_.places_[i];
    if (!e || e->SystemState(slot_) != kAffected) continue;
    e->SetSystemState(slot_, kAffected | kHasBag);
    OnEntityRegistered(*e);
    // Disabled (or destroyed) by the hook: the initialisation ends here, touching nothing of the system.
    token.ThrowIfCancellationRequested();
  }
}

void OnEntitySystem::Switch(Entity& entity, bool suited) {
  if (suited) {
    Add(entity);
  } else {
    Remove(entity);
  }
}

namespace {
// Pops the entry on the way out, a throwing hook included.
struct EnteringScope {
  std::vector<Entity*>& entering;
  EnteringScope(std::vector<Entity*>& list, Entity& entity) : entering(list) { entering.push_back(&entity); }
  ~EnteringScope() { entering.pop_back(); }
  EnteringScope(const EnteringScope&) = delete;
  EnteringScope& operator=(const EnteringScope&) = delete;
};
}  // namespace

void OnEntitySystem::Add(Entity& entity) {
  // Already inside its own OnEntityRegistered (the hook had it announced again): it enters once.
  if (entity.SystemState(slot_) & kHasBag) return;
  entity.SetSystemState(slot_, kHasBag);
  bool stillEntering;
  {
    EnteringScope scope(entering_, entity);
    OnEntityRegistered(entity);
    stillEntering = entering_.back() != nullptr;
  }
  // The hook made the entity leave again (it may be destroyed by now): it stays out, unread.
  if (!stillEntering) return;
  entity.SetSystemState(slot_, kHasBag | kAffected);
  affectedEntities_.Insert(entity);
}

void OnEntitySystem::Remove(Entity& entity) {
  const std::uint8_t state = entity.SystemState(slot_);
  if (state == 0) return;
  entity.SetSystemState(slot_, 0);
  if (state & kAffected) affectedEntities_.Erase(entity);
  // Taken by the initialisation pass but its turn had not come: it never entered, so it does not leave.
  if ((state & kHasBag) == 0) return;
  if ((state & kAffected) == 0) {
    for (auto it = entering_.rbegin(); it != entering_.rend(); ++it)
      if (*it == &entity) {
        *it = nullptr;
        break;
      }
  }
  ReleaseBag(entity.RegistryIndex());
  OnEntityUnregistered(entity);
}

void OnEntitySystem::AddToEntityDisposable(const Entity& entity, engine::Disposable disposable) {
  // No bag: nobody would ever end it, so it ends here, when the handle goes out of scope.
  if (slot_ == 0xffffffffu || (entity.SystemState(slot_) & kHasBag) == 0) return;
  const std::uint32_t index = entity.RegistryIndex();
  if (index >= bags_.size()) bags_.resize(static_cast<std::size_t>(index) + 1);
  std::unique_ptr<engine::SubscriptionBag>& bag = bags_[index];
  if (!bag) {
    if (!spareBags_.empty()) {
      bag = std::move(spareBags_.back());
      spareBags_.pop_back();
    } else {
      bag = std::make_unique<engine::SubscriptionBag>();
    }
  }
  bag->Add(std::move(disposable));
}

void OnEntitySystem::ReleaseBag(std::uint32_t index) {
  if (index >= bags_.size() || !bags_[index]) return;
  // Out of the table before disposing, so that a disposal that reaches back here finds no bag.
  std::unique_ptr<engine::SubscriptionBag> bag = std::move(bags_[index]);
  bag->Clear();
  spareBags_.push_back(std::move(bag));
}

void OnEntitySystem::DropEveryEntity() {
  if (slot_ != 0xffffffffu) {
    for (Entity* e : affectedEntities_) e->SetSystemState(slot_, 0);
    for (Entity*& e : entering_)
      if (e) {
        e->SetSystemState(slot_, 0);
        e = nullptr;
      }
  }
  affectedEntities_.Clear();
  for (std::uint32_t i = 0; i < bags_.size(); ++i) ReleaseBag(i);
}

}  // namespace corvane
