#pragma once
// The registry of active entities. It announces, synchronously and in subscription order, when an entity
// joins, recomputes its enabled component types, or leaves; systems decide from those announcements which
// entities they act on.
//
// Entity-filtered systems hear them through the watcher list rather than as stream subscribers, in one
// order with the streams' subscribers (see EntityAnnouncer): a recomputation reaches only the systems
// whose filter names a type that changed, so with many systems a switch costs what it concerns, not one
// call per system.
//
// Invariant: an entity is registered exactly while its Entity behaviour is enabled on an active object.
// Entries are raw pointers for speed; the invariant (an entity unregisters in its disable handler, which
// always runs before it is destroyed) keeps them valid.

#include <cstdint>
#include <vector>

#include "engine/core/frame_stage.hpp"
#include "engine/core/type_key.hpp"
#include "engine/reactive/disposable.hpp"
#include "framework/core/ecs/entity_announcement.hpp"
#include "framework/core/ecs/entity_announcer.hpp"
#include "framework/core/ecs/entity_set.hpp"
#include "framework/utilities/singleton.hpp"

namespace corvane {

class Entity;
class OnEntitySystem;

class EntitiesContainer final : public Singleton<EntitiesContainer> {
  ENGINE_OBJECT(EntitiesContainer, Singleton<EntitiesContainer>)

 public:
  // Announced after the entity was added, recomputed, removed. Never completed.
  EntityAnnouncement EntityRegistered{*this, EntityAnnouncementKind::Registered};
  EntityAnnouncement EntityRegistrationUpdated{*this, EntityAnnouncementKind::RegistrationUpdated};
  EntityAnnouncement EntityUnregistered{*this, EntityAnnouncementKind::Unregistered};

  // A registered entity is not added twice; the other two are silent for an unregistered entity.
  void RegisterEntity(Entity& entity);
  void UnregisterEntity(Entity& entity);
  void UpdateEntityRegistration(Entity& entity);
  // The same, told that only the types of `changed` (first 64 bits) and, when `changedBeyond`, some later
  // ones may have changed since the entity's previous announcement.
  void UpdateEntityRegistration(Entity& entity, std::uint64_t changed, bool changedBeyond);

  // A system's filter joins the listeners until the handle is disposed. A watcher added during an
  // announcement is not told of it; one removed is not told any more.
  engine::Disposable Watch(OnEntitySystem& system);
  // What the streams' Subscribe and SubscriberCount do.
  engine::Disposable Subscribe(EntityAnnouncementKind kind, EntityAnnouncement::Handler handler);
  std::size_t SubscriberCount(EntityAnnouncementKind kind) const { return announcer_.SubscriberCount(kind); }
  // From an entity's destruction handler and its destructor: what is still being announced about it is
  // finished or dropped before its memory goes.
  void EntityDestroying(const Entity& entity) { announcer_.Destroying(entity); }
  void EntityGone(const Entity& entity) noexcept { announcer_.Gone(entity); }

  // A new list of the registered entities whose last computed enabled types hold `componentType`.
  std::vector<Entity*> GetAllEntitiesWithComponent(const engine::TypeKey& componentType) const;
  const EntitySet& RegisteredEntities() const { return registered_; }

  // Small dense numbers for the entities' sparse-set keys, reused after release.
  std::uint32_t AcquireIndex();
  void ReleaseIndex(std::uint32_t index);
  // Small dense numbers for the entity-filtered systems' per-entity state, reused after release.
  std::uint32_t AcquireSystemSlot();
  void ReleaseSystemSlot(std::uint32_t slot);

  // The entities' after-update step: each raised entity, once, in the order raised. Runs first among the
  // after-update hooks, after every behaviour's own after-update handler.
  void QueueRecomputation(Entity& entity);
  void DropRecomputation(Entity& entity);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void RunRecomputations();
  // The handle that ends listener `id` (nothing for 0); safe once the registry is gone.
  engine::Disposable Listening(std::uint64_t id);

  EntityAnnouncer announcer_;

  EntitySet registered_;
  std::uint32_t nextIndex_ = 0;
  std::vector<std::uint32_t> freeIndices_;
  std::uint32_t nextSystemSlot_ = 0;
  std::vector<std::uint32_t> freeSystemSlots_;
  // Raw entries: an entity leaves the queue when it is destroyed.
  std::vector<Entity*> queue_;
  std::uint64_t hook_ = 0;
};

}  // namespace corvane
