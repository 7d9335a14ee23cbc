/*
 * Forwards the start-up calls to the current SystemsContainer and tolerates there being none.
 */
#include "framework/core/ecs/esystems.hpp"

#include "framework/core/ecs/systems_container.hpp"

namespace corvane {

engine::Task<> ESystems::AllSystemsInitialization() {
  SystemsContainer* container = SystemsContainer::Instance();
  // An already completed task, so awaiting it without a container does not hang.
  if (!container) return engine::Task<>::Completed();
  return container->AllSystemsInitializationAwaiter();
}

void ESystems::RegisterSystemsAutomatically() {
  if (SystemsContainer* container = SystemsContainer::Instance()) container->RegisterSystemsAutomatically();
}

}  // namespace corvane
