#include "framework/core/ecs/entities_container.hpp"

#include <bit>
#include <vector>

#include "engine/core/engine.hpp"
#include "framework/core/ecs/component_bit.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/on_entity_system.hpp"

namespace corvane {
namespace {
// Before the per-after-update streams, so that they see this frame's recomputations.
constexpr int kRecomputationOrder = engine::hook_order::kStreams - 1;
// Told to every watcher, whatever its filter: joining, leaving, a recomputation of unknown extent.
constexpr std::uint64_t kEveryType = ~std::uint64_t{0};
}  // namespace

void EntitiesContainer::OnCreate() {
  hook_ = engine::Engine::Current().AddHook(engine::FrameStage::LateUpdate, kRecomputationOrder,
                                            [this] { RunRecomputations(); });
}

void EntitiesContainer::OnDestroy() {
  if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->RemoveHook(hook_);
  for (Entity* e : queue_)
    if (e) e->queueSlot_ = Entity::kNoIndex;
  queue_.clear();
  Singleton::OnDestroy();
}

void EntitiesContainer::RegisterEntity(Entity& entity) {
  if (!registered_.Insert(entity)) return;
  entity.registered_ = true;
  TellWatchers(kEveryType, true, [&](const Watcher& w) { w.system->HandleRegistered(entity); });
  EntityRegistered.Execute(&entity);
}

void EntitiesContainer::UnregisterEntity(Entity& entity) {
  if (!registered_.Erase(entity)) return;
  entity.registered_ = false;
  TellWatchers(kEveryType, true, [&](const Watcher& w) { w.system->HandleUnregistered(entity); });
  EntityUnregistered.Execute(&entity);
}

void EntitiesContainer::UpdateEntityRegistration(Entity& entity) { UpdateEntityRegistration(entity, kEveryType, true); }

void EntitiesContainer::UpdateEntityRegistration(Entity& entity, std::uint64_t changed, bool changedBeyond) {
  if (!entity.registered_) return;
  const std::uint64_t types = entity.EnabledComponents().FirstWord();
  TellWatchers(changed, changedBeyond, [&](const Watcher& w) {
    if (w.beyond) {
      w.system->HandleUpdated(entity);
      return;
    }
    // The system's own test, on the copy of its filter: most announcements change nothing for it.
    const bool suited = ((w.required & ~types) | (w.excluded & types)) == 0;
    const bool affected = (entity.SystemState(w.slot) & OnEntitySystem::kAffected) != 0;
    if (suited != affected) w.system->Switch(entity, suited);
  });
  EntityRegistrationUpdated.Execute(&entity);
}

template <class F>
void EntitiesContainer::TellWatchers(std::uint64_t changed, bool changedBeyond, F&& tell) {
  ++telling_;
  // Watchers added by a handler land past the counts taken here; removed ones turn null where they stand.
  // One changed type (the usual switch); tested by hand: without POPCNT has_single_bit is a library call.
  if (changed != kEveryType && !changedBeyond && changed != 0 && (changed & (changed - 1)) == 0) {
    const std::vector<std::uint32_t>& positions = watchersOfType_[static_cast<std::size_t>(std::countr_zero(changed))];
    const std::size_t n = positions.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Watcher w = watchers_[positions[i]];  // a copy: a handler may add watchers (and move the list)
      if (w.system) tell(w);
    }
  } else if (changed != 0 || changedBeyond) {
    const std::size_t n = watchers_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Watcher w = watchers_[i];
      if (!w.system) continue;
      // A filter that names no changed type gives the same answer as before (a system without filters
      // names none, so only joining and leaving reach it).
      if (changed != kEveryType && ((w.required | w.excluded) & changed) == 0 && !(w.beyond && changedBeyond)) continue;
      tell(w);
    }
  }
  if (--telling_ == 0 && watcherHoles_) CompactWatchers();
}

void EntitiesContainer::CompactWatchers() {
  std::erase_if(watchers_, [](const Watcher& w) { return w.system == nullptr; });
  watcherHoles_ = false;
  for (auto& positions : watchersOfType_) positions.clear();
  for (std::uint32_t i = 0; i < watchers_.size(); ++i) IndexWatcher(i);
}

void EntitiesContainer::IndexWatcher(std::uint32_t position) {
  const Watcher& w = watchers_[position];
  for (std::uint64_t types = w.required | w.excluded; types != 0; types &= types - 1)
    watchersOfType_[static_cast<std::size_t>(std::countr_zero(types))].push_back(position);
}

engine::Disposable EntitiesContainer::Watch(OnEntitySystem& system) {
  const TypeSet& required = system.RequiredComponents();
  const TypeSet& excluded = system.ExcludedComponents();
  watchers_.push_back(Watcher{required.FirstWord(), excluded.FirstWord(), system.slot_,
                              required.AnyBeyondFirstWord() || excluded.AnyBeyondFirstWord(), &system});
  IndexWatcher(static_cast<std::uint32_t>(watchers_.size() - 1));
  engine::Ref<EntitiesContainer> self(this);
  OnEntitySystem* watcher = &system;
  return engine::Disposable::FromAction([self, watcher] {
    EntitiesContainer* container = self.Get();
    if (!container) return;
    for (Watcher& w : container->watchers_)
      if (w.system == watcher) w.system = nullptr;
    container->watcherHoles_ = true;
    if (container->telling_ == 0) container->CompactWatchers();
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
  queue_[entity.queueSlot_] = nullptr;
  entity.queueSlot_ = Entity::kNoIndex;
}

void EntitiesContainer::RunRecomputations() {
  // Entities raised while this runs wait for the next frame's step.
  const std::size_t n = queue_.size();
  // The queued entities are usually cold (switched earlier in the frame, among many others): asking for
  // a few ahead lets their misses overlap instead of queueing one behind the other.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      if (const Entity* ahead = queue_[i + kAhead]) ahead->PrefetchForRecomputation();
    Entity* e = queue_[i];
    if (!e) continue;
    queue_[i] = nullptr;
    e->queueSlot_ = Entity::kNoIndex;
    // An entity that is away keeps its flag: its enable queues it again.
    if (!e->isActiveAndEnabled() || !e->needToUpdateRegistration_) continue;
    e->needToUpdateRegistration_ = false;
    e->Recompute();  // active and enabled, so its object is active by its own flag too
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < queue_.size(); ++i)
    if (queue_[i]) queue_[i]->queueSlot_ = static_cast<std::uint32_t>(i);
}

}  // namespace corvane
