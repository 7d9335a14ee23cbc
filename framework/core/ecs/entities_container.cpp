/*
 * Keeps the set of registered entities and passes each change of it to the announcer, which tells
 * watchers and subscribers. Raised entities collect in a queue that a LateUpdate hook drains; each
 * one still enabled recomputes its types and comes back through UpdateEntityRegistration to be
 * announced. An entity's queueSlot_ mirrors its position in that queue, so the two must change
 * together. Index and slot numbers come from free lists, the last released going out first.
 */
#include "framework/core/ecs/entities_container.hpp"

#include <vector>

#include "engine/core/engine.hpp"
#include "framework/core/ecs/component_bit.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/on_entity_system.hpp"

namespace corvane {
namespace {
// A recomputation of unknown extent: told to every watcher, whatever its filter.
constexpr std::uint64_t kEveryType = ~std::uint64_t{0};
}  // namespace

void EntitiesContainer::OnCreate() {
  hook_ = engine::Engine::Current().AddHook(engine::FrameStage::LateUpdate, engine::hook_order::kEntityRecomputation,
                                            [this] { RunRecomputations(); });
}

void EntitiesContainer::OnDestroy() {
  if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->RemoveHook(hook_);
  // Entities may outlive the queue: a slot left set would make a later DropRecomputation write
  // into the emptied vector.
  for (Entity* e : queue_)
    if (e) e->queueSlot_ = Entity::kNoIndex;
  queue_.clear();
  Singleton::OnDestroy();
}

void EntitiesContainer::RegisterEntity(Entity& entity) {
  if (!registered_.Insert(entity)) return;
  // Set before announcing, so a handler that triggers a recomputation is not turned away by the
  // registered_ test. The entity is not touched after the announcement, as a handler may destroy
  // it.
  entity.registered_ = true;
  announcer_.Registered(entity);
}

void EntitiesContainer::UnregisterEntity(Entity& entity) {
  if (!registered_.Erase(entity)) return;
  entity.registered_ = false;
  announcer_.Unregistered(entity);
}

void EntitiesContainer::UpdateEntityRegistration(Entity& entity) { UpdateEntityRegistration(entity, kEveryType, true); }

void EntitiesContainer::UpdateEntityRegistration(Entity& entity, std::uint64_t changed, bool changedBeyond) {
  if (!entity.registered_) return;
  announcer_.Updated(entity, changed, changedBeyond);
}

engine::Disposable EntitiesContainer::Watch(OnEntitySystem& system) {
  return Listening(announcer_.AddWatcher(system));
}

engine::Disposable EntitiesContainer::Subscribe(EntityAnnouncementKind kind, EntityAnnouncement::Handler handler) {
  return Listening(announcer_.AddSubscriber(kind, std::move(handler)));
}

engine::Disposable EntitiesContainer::Listening(std::uint64_t id) {
  if (id == 0) return {};
  engine::Ref<EntitiesContainer> self(this);
  // The handle holds a Ref, not a bare this, so disposing it after the container is gone does
  // nothing.
  return engine::Disposable::FromAction([self, id] {
    if (EntitiesContainer* container = self.Get()) container->announcer_.Remove(id);
  });
}

std::vector<Entity*> EntitiesContainer::GetAllEntitiesWithComponent(const engine::TypeKey& componentType) const {
  const std::uint32_t bit = ComponentBit(componentType);
  std::vector<Entity*> out;
  for (Entity* e : registered_)
    if (e->EnabledComponents().ContainsBit(bit)) out.push_back(e);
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

std::uint32_t EntitiesContainer::AcquireSystemSlot() {
  if (!freeSystemSlots_.empty()) {
    std::uint32_t slot = freeSystemSlots_.back();
    freeSystemSlots_.pop_back();
    return slot;
  }
  return nextSystemSlot_++;
}

void EntitiesContainer::ReleaseSystemSlot(std::uint32_t slot) { freeSystemSlots_.push_back(slot); }

void EntitiesContainer::QueueRecomputation(Entity& entity) {
  if (entity.queueSlot_ != Entity::kNoIndex) return;
  entity.queueSlot_ = static_cast<std::uint32_t>(queue_.size());
  queue_.push_back(&entity);
}

void EntitiesContainer::DropRecomputation(Entity& entity) {
  if (entity.queueSlot_ == Entity::kNoIndex) return;
  // Leaves a hole instead of erasing: the other queued entities' slots stay right, and a running
  // pass skips the null.
  queue_[entity.queueSlot_] = nullptr;
  entity.queueSlot_ = Entity::kNoIndex;
}

void EntitiesContainer::RunRecomputations() {
  // Entities raised while this runs wait for the next frame's step.
  const std::size_t n = queue_.size();
  // The queued entities are usually cold (switched earlier in the frame, among many others): asking for
  // a few ahead lets their misses overlap instead of queueing one behind the other.
  constexpr std::size_t kAhead = 8;
  // Goes by index because a recomputation may queue more entities and reallocate the vector.
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      if (const Entity* ahead = queue_[i + kAhead]) ahead->PrefetchForRecomputation();
    Entity* e = queue_[i];
    if (!e) continue;
    // Freed before Recompute, so an entity raised again by a handler gets a new place past n
    // rather than being taken for already queued.
    queue_[i] = nullptr;
    e->queueSlot_ = Entity::kNoIndex;
    // An entity that is away keeps its flag: its enable queues it again.
    if (!e->isActiveAndEnabled() || !e->needToUpdateRegistration_) continue;
    // Lowered before the call: a flag raised during it must survive, or the next pass would skip
    // the entity.
    e->needToUpdateRegistration_ = false;
    e->Recompute();  // active and enabled, so its object is active by its own flag too
  }
  // Drops the n visited entries and renumbers the rest: with n = 3, an entity queued meanwhile at
  // slot 4 moves to slot 1.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < queue_.size(); ++i)
    if (queue_[i]) queue_[i]->queueSlot_ = static_cast<std::uint32_t>(i);
}

}  // namespace corvane
