#pragma once
// The registry of managers: finds a manager by its type, at once (registered or null) or by waiting until
// it registers (at most a time-out of real time), and keeps the catalogue of every manager type in the
// scene so that the start-up can wait for all of them.
//
// A manager is registered only once its own initialisation has completed (see Manager<T>). Lookups that
// wait are woken through one observable "latest registered manager", each with its own type filter and
// time-out; a lookup waiting when the manager registers completes inside the registering call.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/utilities/call_site.hpp"
#include "framework/utilities/singleton.hpp"

namespace corvane {

template <class T>
class Manager;
template <>
class Manager<void>;

class ManagersContainer final : public Singleton<ManagersContainer> {
  ENGINE_OBJECT(ManagersContainer, Singleton<ManagersContainer>)

 public:
  // Seconds of real time, the time-out of every asynchronous lookup.
  static constexpr float DEFAULT_TIMEOUT = 30.0f;

  ManagersContainer();
  ~ManagersContainer() override;

  // Keyed by T. A null (or destroyed) manager is an ArgumentNullError("manager"); a second manager of a
  // registered T is logged and refused.
  template <class T>
  void RegisterManager(const engine::Ref<T>& manager) {
    RegisterManager(engine::TypeKeyOf<T>(), static_cast<Manager<void>*>(manager.Get()));
  }
  template <class T>
  void RegisterManager(T* manager) {
    RegisterManager<T>(engine::Ref<T>(manager));
  }
  // Removes the entry of T, whichever manager holds it.
  template <class T>
  void UnregisterManager(const engine::Ref<T>& manager) {
    UnregisterManager(engine::TypeKeyOf<T>(), static_cast<Manager<void>*>(manager.Get()));
  }
  template <class T>
  void UnregisterManager(T* manager) {
    UnregisterManager<T>(engine::Ref<T>(manager));
  }

  // The registered manager of type T, or null. Never waits, never logs.
  template <class T>
  T* Resolve() const {
    return dynamic_cast<T*>(Resolve(engine::TypeKeyOf<T>()));
  }
  Manager<void>* Resolve(const engine::TypeKey& managerType) const;

  // The manager once it is registered; null after `timeOut` seconds of real time, with two error lines.
  template <class T>
  engine::Task<T*> ResolveAsync(float timeOut, CallSite caller = CallSite::Current()) {
    Manager<void>* found = co_await ResolveAsync(engine::TypeKeyOf<T>(), timeOut, caller);
    co_return dynamic_cast<T*>(found);
  }
  engine::Task<Manager<void>*> ResolveAsync(const engine::TypeKey& managerType, float timeOut,
                                            CallSite caller = CallSite::Current());

  void AddManagerToCatalog(const engine::TypeKey& managerType);
  void RemoveManagerFromCatalog(const engine::TypeKey& managerType);
  const std::vector<const engine::TypeKey*>& CatalogedManagersTypes() const { return catalog_; }

  // Waits, type by type in catalogue order, for each catalogued manager (a time-out only costs its wait
  // and its log lines). The catalogue changing during the wait ends it with a std::logic_error.
  engine::Task<> AllManagersRegistrationAwaiter();

 private:
  void RegisterManager(const engine::TypeKey& key, Manager<void>* manager);
  void UnregisterManager(const engine::TypeKey& key, Manager<void>* manager);

  std::vector<std::pair<const engine::TypeKey*, engine::Ref<Manager<void>>>> registeredManagers_;
  // The latest registered manager, or null when it is no longer registered.
  engine::ObservableValue<engine::Ref<Manager<void>>> newRegisteredManager_;
  std::vector<const engine::TypeKey*> catalog_;
  std::uint64_t catalogVersion_ = 0;
};

}  // namespace corvane
