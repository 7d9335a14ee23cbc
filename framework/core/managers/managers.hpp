#pragma once
// The static facade game code uses to find managers.


#include "engine/async/task.hpp"
#include "framework/core/managers/manager.hpp"
#include "framework/utilities/call_site.hpp"
#include "framework/core/managers/managers_container.hpp"

namespace corvane {

struct Managers {
  // The registered manager of type T, or null. Never waits, never logs.
  template <class T>
  static T* Resolve() {
    ManagersContainer* container = ManagersContainer::Instance();
    return container ? container->Resolve<T>() : nullptr;
  }

  // The manager of type T once it is registered; null after the 30-second real-time time-out.
  template <class T>
  static engine::Task<T*> ResolveAsync(CallSite caller = CallSite::Current()) {
    ManagersContainer* container = ManagersContainer::Instance();
    if (!container) return engine::Task<T*>::FromResult(static_cast<T*>(nullptr));
    return container->ResolveAsync<T>(ManagersContainer::DEFAULT_TIMEOUT, caller);
  }

  // Completes once every catalogued manager registered or timed out.
  static engine::Task<> AllManagersRegistration();
};

}  // namespace corvane
