#pragma once
// An entity: the behaviour that makes a scene object an entity. It catalogues the object's components by
// exact concrete type, tracks which of them were enabled at its last recomputation, and keeps its entry
// in the EntitiesContainer (registered exactly while it is enabled on an active object).
//
// The recomputation runs in the entity's after-update step when NeedToUpdateRegistration is raised (by
// its components as they start, enable or disable), so an entity joins the systems that suit it at the
// end of the frame in which its components first start. The step is driven by the container, which
// visits only the entities whose flag is raised: a frame in which nothing changed costs nothing per
// entity.

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "framework/core/ecs/type_set.hpp"

namespace corvane {

class EntitiesContainer;
class OnEntitySystem;

class Entity final : public engine::Behaviour {
  ENGINE_OBJECT(Entity, engine::Behaviour)

 public:
  static constexpr std::uint32_t kNoIndex = 0xffffffffu;

  Entity() = default;
  ~Entity() override;

  // The component of exactly type T, enabled or not; null when the entity has none (or it was destroyed).
  template <class T>
  T* EComponent() const;
  // The existing T, or a new one attached to the object and catalogued.
  template <class T>
  T& AddEComponent();
  // Attaches a missing T first.
  template <class T>
  void EnableComponent();
  // Nothing when the entity has no T.
  template <class T>
  void DisableComponent();

  // Types of the components that were enabled at the last recomputation; empty before the first.
  const TypeSet& EnabledComponents() const { return enabled_; }

  // Raised: a recomputation in the next after-update step that finds the entity enabled and active.
  bool NeedToUpdateRegistration() const { return needToUpdateRegistration_; }
  void SetNeedToUpdateRegistration(bool value);
  // Recomputes the enabled types and announces it; nothing while the object is inactive by its own flag.
  void UpdateRegistration();

  // Key of this entity in the registry's and the systems' sparse sets; kNoIndex without a registry.
  std::uint32_t RegistryIndex() const { return index_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class EntityComponent<void>;
  friend class EntitiesContainer;
  friend class EntityAnnouncer;
  friend class OnEntitySystem;

  struct Catalogued {
    const engine::TypeKey* type;
    EntityComponent<>* component;  // the entry goes when the component does (it tells us)
  };

  // Enters a component under its concrete type; false (and an error line, once) for a second one while
  // the first lives.
  bool Catalog(EntityComponent<>& component);
  void Forget(const EntityComponent<>& component);
  EntityComponent<>* Find(const engine::TypeKey& type) const;
  void Queue();
  void Leave();
  // UpdateRegistration for an entity known to be active and enabled (the after-update step checked).
  void Recompute();
  // Asks for the cache lines Recompute and the systems' switches read: everything up to the end of the
  // inline system positions (the catalogue and the overflow vectors stay out).
  void PrefetchForRecomputation() const {
    const char* from = reinterpret_cast<const char*>(this);
    const char* to = reinterpret_cast<const char*>(systemPosition_.data() + systemPosition_.size());
    for (const char* p = from; p < to; p += 64) __builtin_prefetch(p);
    __builtin_prefetch(to - 1);
  }

  // A component's enable or disable handler ran: the set the next recomputation publishes.
  void ComponentSwitched(std::uint32_t bit, bool on) {
    if (on) {
      live_.InsertBit(bit);
    } else {
      live_.EraseBit(bit);
    }
  }

  // Per entity-filtered system (by its slot): whether the entity is affected and whether it has a bag,
  // two bits each, the first 32 systems inline.
  std::uint8_t SystemState(std::uint32_t slot) const {
    if (slot < 32) return static_cast<std::uint8_t>(systemState_ >> (2 * slot) & 3u);
    return slot - 32 < moreSystemState_.size() ? moreSystemState_[slot - 32] : std::uint8_t{0};
  }
  void SetSystemState(std::uint32_t slot, std::uint8_t state) {
    if (slot < 32) {
      systemState_ = (systemState_ & ~(std::uint64_t{3} << (2 * slot))) | (std::uint64_t{state} << (2 * slot));
      return;
    }
    if (slot - 32 >= moreSystemState_.size()) moreSystemState_.resize(static_cast<std::size_t>(slot - 32) + 1, 0);
    moreSystemState_[slot - 32] = state;
  }
  // The entity's place in an affected system's list, kept here because a switch has the entity at hand.
  std::uint32_t SystemPosition(std::uint32_t slot) const {
    return slot < 32 ? systemPosition_[slot] : moreSystemPosition_[slot - 32];
  }
  void SetSystemPosition(std::uint32_t slot, std::uint32_t position) {
    if (slot < 32) {
      systemPosition_[slot] = position;
      return;
    }
    if (slot - 32 >= moreSystemPosition_.size()) moreSystemPosition_.resize(static_cast<std::size_t>(slot - 32) + 1, 0);
    moreSystemPosition_[slot - 32] = position;
  }
  // What a switch and the recomputation read, together and first (a switch finds the entity cold): the
  // flag and the queue beside the engine's flags, then the sets and the systems' state.
  std::uint32_t queueSlot_ = kNoIndex;  // position in the container's after-update queue
  bool needToUpdateRegistration_ = false;
  bool registered_ = false;  // mirrors membership of the container's set, read on every recomputation
  engine::Ref<EntitiesContainer> entitiesContainer_;
  TypeSet live_;  // catalogued components enabled right now: the set the next recomputation publishes
  TypeSet enabled_;
  std::uint64_t systemState_ = 0;
  std::uint32_t index_ = kNoIndex;
  std::array<std::uint32_t, 32> systemPosition_{};
  std::vector<std::uint32_t> moreSystemPosition_;
  std::vector<std::uint8_t> moreSystemState_;
  std::vector<Catalogued> allComponents_;
  // Left out as duplicates, each reported once; a handle reads null once its component is gone.
  std::vector<engine::Ref<EntityComponent<>>> rejected_;
};

template <class T>
T* Entity::EComponent() const {
  return static_cast<T*>(Find(engine::TypeKeyOf<T>()));
}

template <class T>
T& Entity::AddEComponent() {
  static_assert(std::is_base_of_v<EntityComponent<>, T>, "AddEComponent takes an entity component type");
  if (T* existing = EComponent<T>()) return *existing;
  T& added = gameObject().AddComponent<T>();
  Catalog(added);
  return added;
}

template <class T>
void Entity::EnableComponent() {
  AddEComponent<T>().Enable();
}

template <class T>
void Entity::DisableComponent() {
  if (T* c = EComponent<T>()) c->Disable();
}

}  // namespace corvane
