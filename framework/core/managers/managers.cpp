/*
 * Forwards the start-up wait to the container instance, completing at once when there is none.
 */
#include "framework/core/managers/managers.hpp"

namespace corvane {

engine::Task<> Managers::AllManagersRegistration() {
  ManagersContainer* container = ManagersContainer::Instance();
  if (!container) return engine::Task<>::Completed();
  return container->AllManagersRegistrationAwaiter();
}

}  // namespace corvane
