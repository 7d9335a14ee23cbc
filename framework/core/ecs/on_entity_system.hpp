#pragma once
// A system that acts on the entities whose enabled component types include every required type and none
// of the excluded ones (from CORVANE_ON_ENTITIES_WITH_COMPONENTS / ..._WITHOUT_COMPONENTS and the two
// Additional... hooks).
//
// It keeps that set current from the EntitiesContainer's announcements once it is initialised, and gives
// every affected entity a SubscriptionBag (AddToEntityDisposable) from just before OnEntityRegistered until
// the entity leaves: the bag is disposed first, then OnEntityUnregistered runs. Disabling the system drops
// every entity silently (bags disposed, no OnEntityUnregistered); the next initialisation takes them back.
//
// Order worth knowing: an entity entering through an announcement is not yet in AffectedEntities while
// OnEntityRegistered runs; one taken during the initialisation pass already is.
//
// The system listens from the start of its initialisation pass, so the pass's own hooks may spawn,
// disable or destroy entities (at once, too): an entity that joins meanwhile enters as it would later
// on; one that leaves before its turn is skipped (no hook at all), after it leaves as usual. The hooks
// may equally make an entity leave inside its own OnEntityRegistered: it stays out, and nothing of it
// is read afterwards.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "framework/core/ecs/base_system.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/type_set.hpp"

namespace corvane {

class Entity;
class EntitiesContainer;

class OnEntitySystem : public BaseSystem {
  ENGINE_OBJECT(OnEntitySystem, BaseSystem)

 public:
  OnEntitySystem();
  ~OnEntitySystem() override;

  // The entities the system acts on now. Leaving empties the entity's place and the next entrant takes
  // the latest emptied one: a switch touches one place of the list (often one it touched just before)
  // and the entity, never the other members. Iteration skips the empty places; the list is compacted
  // when they outnumber the members. Changing the set while iterating it is not supported.
  class AffectedSet {
   public:
    class const_iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Entity*;
      using difference_type = std::ptrdiff_t;
      using pointer = Entity* const*;
      using reference = Entity* const&;
      const_iterator() = default;
      reference operator*() const { return *at_; }
      const_iterator& operator++() {
        ++at_;
        Skip();
        return *this;
      }
      const_iterator operator++(int) {
        const_iterator old = *this;
        ++*this;
        return old;
      }
      friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

     private:
      friend class AffectedSet;
      const_iterator(Entity* const* at, Entity* const* end) : at_(at), end_(end) { Skip(); }
      void Skip() {
        while (at_ != end_ && *at_ == nullptr) ++at_;
      }
      Entity* const* at_ = nullptr;
      Entity* const* end_ = nullptr;
    };
    bool Contains(const Entity& entity) const;
    std::size_t size() const { return places_.size() - free_.size(); }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return const_iterator(places_.data(), places_.data() + places_.size()); }
    const_iterator end() const {
      Entity* const* last = places_.data() + places_.size();
      return const_iterator(last, last);
    }

   private:
    friend class OnEntitySystem;
    void Insert(Entity& entity);
    void Erase(Entity& entity);
    void Clear();
    void Compact();
    std::vector<Entity*> places_;      // members and empty places (null)
    std::vector<std::uint32_t> free_;  // empty places, the latest emptied last
    std::uint32_t slot_ = 0xffffffffu;
    std::uint32_t moves_ = 0;  // counts compactions and clears: a walk by place starts over after one
  };

  const AffectedSet& AffectedEntities() const { return affectedEntities_; }
  // Is the entity affected (cheaper than AffectedEntities().Contains).
  bool IsEntityAffected(const Entity& entity) const { return IsAffected(entity); }
  const TypeSet& RequiredComponents() const { return requiredComponents_; }
  const TypeSet& ExcludedComponents() const { return excludedComponents_; }

  // Every required type enabled (true for none) and no excluded one, by the entity's last recomputation:
  // the two inclusion tests as mask operations on the type sets.
  bool IsEntitySuited(const Entity& entity) const {
    return entity.EnabledComponents().Suits(requiredComponents_, excludedComponents_);
  }
  // Into the entity's bag while it has one. Otherwise the handle is dropped, which ends the subscription:
  // an entity outside the system has nobody to end it later.
  void AddToEntityDisposable(const Entity& entity, engine::Disposable disposable);

  virtual void OnEntityRegistered(Entity& /*entity*/) {}
  virtual void OnEntityUnregistered(Entity& /*entity*/) {}
  // Added to the declared filters at creation.
  virtual std::vector<const engine::TypeKey*> AdditionalRequiredComponents() const { return {}; }
  virtual std::vector<const engine::TypeKey*> AdditionalExcludedComponents() const { return {}; }

  engine::Task<> Initialization(engine::CancellationToken token) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class EntitiesContainer;
  friend class EntityAnnouncer;

  // Per-entity state kept on the entity (by this system's slot), so that the test made for every
  // announcement touches only the entity. kAffected alone: taken by the initialisation pass, its
  // OnEntityRegistered still to come; kHasBag alone: inside its OnEntityRegistered.
  static constexpr std::uint8_t kAffected = 1;
  static constexpr std::uint8_t kHasBag = 2;

  void HandleRegistered(Entity& entity) {
    if (IsEntitySuited(entity) && !IsAffected(entity)) Add(entity);
  }
  // By the entity's own state rather than its suitability: an announcement cut short by a hook may
  // have left the two apart, and a system must never keep an entity that left the registry.
  void HandleUnregistered(Entity& entity) {
    if (entity.SystemState(slot_) != 0) Remove(entity);
  }
  // Most announcements change nothing for the system: that case stays in this one inline test.
  void HandleUpdated(Entity& entity) {
    const bool suited = IsEntitySuited(entity);
    if (suited != IsAffected(entity)) Switch(entity, suited);
  }
  void Switch(Entity& entity, bool suited);
  bool IsAffected(const Entity& entity) const { return (entity.SystemState(slot_) & kAffected) != 0; }
  void Add(Entity& entity);
  void Remove(Entity& entity);
  void TakeRegisteredEntities(const engine::CancellationToken& token);
  void DropEveryEntity();
  void ReleaseBag(std::uint32_t index);

  AffectedSet affectedEntities_;
  TypeSet requiredComponents_;
  TypeSet excludedComponents_;
  engine::Ref<EntitiesContainer> entitiesContainer_;
  std::uint32_t slot_ = 0xffffffffu;
  // An entity "has a bag" from just before OnEntityRegistered until it leaves (kHasBag); the bag object
  // itself is made on the first AddToEntityDisposable, by entity registry index, and emptied bags are kept
  // for reuse, so that churn through systems that bind nothing touches no bag at all.
  std::vector<std::unique_ptr<engine::SubscriptionBag>> bags_;
  std::vector<std::unique_ptr<engine::SubscriptionBag>> spareBags_;
  // Entities inside their OnEntityRegistered call (they have a bag but are not affected yet); an entry
  // turns null when its entity leaves meanwhile (or the system drops it), so it is not read again.
  std::vector<Entity*> entering_;
};

}  // namespace corvane
