#pragma once
// The catalogue of systems, one per concrete class: switches them by tag or all at once, and lets the
// start-up wait until they have initialised.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "framework/utilities/singleton.hpp"

namespace corvane {

class BaseSystem;

class SystemsContainer final : public Singleton<SystemsContainer> {
  ENGINE_OBJECT(SystemsContainer, Singleton<SystemsContainer>)

 public:
  SystemsContainer();
  ~SystemsContainer() override;

  // A null system is an ArgumentNullError("system"); a second system of a catalogued class is logged and
  // left out of the catalogue (it still runs its own lifecycle).
  void AddSystemToCatalog(BaseSystem* system, const engine::TypeKey& systemType);
  // Removes the entry of systemType only when `system` holds it (or its system is gone): a refused second
  // system leaving takes nothing of the first one's. A null system is an ArgumentNullError("system").
  void RemoveSystemFromCatalog(const BaseSystem* system, const engine::TypeKey& systemType);
  bool CheckIfSystemCataloged(const engine::TypeKey& systemType) const;
  // Catalogued and enabled.
  bool CheckIfSystemEnabled(const engine::TypeKey& systemType) const;
  template <class T>
  bool CheckIfSystemCataloged() const {
    return CheckIfSystemCataloged(engine::TypeKeyOf<T>());
  }
  template <class T>
  bool CheckIfSystemEnabled() const {
    return CheckIfSystemEnabled(engine::TypeKeyOf<T>());
  }

  // Exact, case-sensitive tag match; a system without tags is never switched by tag.
  void EnableSystemsWithTag(std::string_view tag);
  void DisableSystemsWithTag(std::string_view tag);
  void EnableAllRegisteredSystems();
  void DisableAllRegisteredSystems();

  // Each waits one tick first if nothing matches yet, then for every matching system's Initialized to be
  // true, in catalogue order. No time-out.
  template <class T>
  engine::Task<> SystemInitializationAwaiter() {
    return SystemInitializationAwaiter(engine::TypeKeyOf<T>());
  }
  engine::Task<> SystemInitializationAwaiter(const engine::TypeKey& systemType);
  engine::Task<> SystemsWithTagInitializationAwaiter(std::string tag);
  engine::Task<> AllSystemsInitializationAwaiter();

  // Attaches every concrete system class declared CORVANE_REGISTER_AUTOMATICALLY() that is not catalogued
  // yet to this container's object. Once per run: later calls do nothing.
  void RegisterSystemsAutomatically();

 private:
  using Entry = std::pair<const engine::TypeKey*, engine::Ref<BaseSystem>>;
  std::vector<engine::Ref<BaseSystem>> Matching(std::string_view tag, bool all) const;
  static engine::Task<> AwaitEach(std::vector<engine::Ref<BaseSystem>> systems);

  std::vector<Entry> catalog_;
};

}  // namespace corvane
