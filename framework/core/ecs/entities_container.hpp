#pragma once
// The registry of active entities. It announces, synchronously and in subscription order, when an entity
// joins, recomputes its enabled component types, or leaves; systems decide from those announcements which
// entities they act on.
//
// Invariant: an entity is registered exactly while its Entity behaviour is enabled on an active object.
// Entries are raw pointers for speed; the invariant (an entity unregisters in its disable handler, which
// always runs before it is destroyed) keeps them valid.

#include <cstdint>
#include <vector>

#include "engine/core/frame_stage.hpp"
#include "engine/core/type_key.hpp"
#include "engine/reactive/command_stream.hpp"
#include "framework/core/ecs/entity_set.hpp"
#include "framework/utilities/singleton.hpp"

namespace corvane {

class Entity;

class EntitiesContainer final : public Singleton<EntitiesContainer> {
  ENGINE_OBJECT(EntitiesContainer, Singleton<EntitiesContainer>)

 public:
  // Fired after the entity was added, recomputed, removed. Never completed.
  engine::CommandStream<Entity*> EntityRegistered;
  engine::CommandStream<Entity*> EntityRegistrationUpdated;
  engine::CommandStream<Entity*> EntityUnregistered;

  // A registered entity is not added twice; the other two are silent for an unregistered entity.
  void RegisterEntity(Entity& entity);
  void UnregisterEntity(Entity& entity);
  void UpdateEntityRegistration(Entity& entity);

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
