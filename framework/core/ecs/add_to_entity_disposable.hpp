#pragma once
// Binds a subscription to an entity's stay in a system in one expression, typically inside
// OnEntityRegistered:
//
//   AddToEntityDisposable(enemy.Died.Subscribe(...), *this, entity);

#include "engine/core/ref.hpp"
#include "engine/reactive/disposable.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/utilities/errors.hpp"

namespace corvane {

// ArgumentNullError("disposable"), ("system") or ("entity") for a null one (a destroyed system or entity
// counts as null), tested in that order. The bag takes the disposable.
void AddToEntityDisposable(engine::Disposable disposable, const engine::Ref<OnEntitySystem>& system,
                           const engine::Ref<Entity>& entity);

}  // namespace corvane
