#pragma once
// The UI manager's registry of entities by exact class: at most one instance per class, registered once
// its creation has completed. Lookups answer at once, or wait (in real time) for the registration.

#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/ui/ui_entity.hpp"
#include "framework/core/ui/ui_manager_log.hpp"

namespace corvane {

class UIEntityRegistry {
 public:
  // Seconds of real time that a lookup waits unless told otherwise.
  static constexpr float DEFAULT_TIMEOUT = 30.0f;

  // `owner` holds this registry: a step that resumes after the owner was destroyed stops there.
  UIEntityRegistry(engine::Object& owner, const UIManagerLog& log) : owner_(&owner), log_(log) {}

  // The entity registered under exactly that class, or null. Never waits, never logs.
  UIEntity* Resolve(const engine::TypeKey& entityType) const;
  // Waits up to `timeOut` seconds of real time; null, with an error line, after that.
  engine::Task<UIEntity*> ResolveAsync(const engine::TypeKey& entityType, float timeOut = DEFAULT_TIMEOUT);

  // Deactivates the new instance, awaits its OnCreation, then registers it and wakes the waiting lookups.
  // An instance of a class already registered (before or after its creation) is destroyed instead.
  engine::Task<> Add(const engine::TypeKey& entityType, engine::Ref<UIEntity> entity);

 private:
  bool RefusedAsDuplicate(const engine::TypeKey& entityType, UIEntity& entity) const;

  engine::Ref<engine::Object> owner_;
  const UIManagerLog& log_;
  std::vector<std::pair<const engine::TypeKey*, engine::Ref<UIEntity>>> _registeredEntities;
  // Set to each entity at the moment it is registered.
  engine::ObservableValue<engine::Ref<UIEntity>> _newRegisteredEntity;
};

}  // namespace corvane
