/*
 * Rejects empty arguments before the system is touched, then moves the disposable into the
 * system's own method, which receives the entity by reference.
 */
#include "framework/core/ecs/add_to_entity_disposable.hpp"

namespace corvane {

void AddToEntityDisposable(engine::Disposable disposable, const engine::Ref<OnEntitySystem>& system,
                           const engine::Ref<Entity>& entity) {
  if (disposable.IsEmpty()) throw ArgumentNullError("disposable");
  if (!system) throw ArgumentNullError("system");
  if (!entity) throw ArgumentNullError("entity");
  system->AddToEntityDisposable(*entity, std::move(disposable));
}

}  // namespace corvane
