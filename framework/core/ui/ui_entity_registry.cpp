/*
 * Keeps entities in a flat list of class key and reference, and announces newcomers through an
 * observable value that waiting lookups subscribe to. Add checks for a duplicate, awaits the
 * creation, checks again, and appends to the list before it sets the observable, so code woken by
 * the announcement can already resolve the entity. The coroutines copy owner_ to a local before
 * they wait.
 */
#include "framework/core/ui/ui_entity_registry.hpp"

#include <algorithm>
#include <string>

#include "engine/async/task_completion_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/reactive/timer.hpp"

namespace corvane {

UIEntity* UIEntityRegistry::Resolve(const engine::TypeKey& entityType) const {
  for (const auto& [type, entity] : _registeredEntities)
    if (type == &entityType) return entity.Get();
  return nullptr;
}

engine::Task<UIEntity*> UIEntityRegistry::ResolveAsync(const engine::TypeKey& entityType, float timeOut) {
  if (UIEntity* found = Resolve(entityType)) co_return found;
  // The subscription and the timer race for this one result. TrySetResult lets the first of them
  // decide and leaves a later call without effect.
  engine::TaskCompletionSource<UIEntity*> done;
  engine::SubscriptionBag waits;
  const engine::TypeKey* wanted = &entityType;
  waits += _newRegisteredEntity.Subscribe([done, wanted](const engine::Ref<UIEntity>& e) mutable {
    if (e && &e->GetType() == wanted) done.TrySetResult(e.Get());
  });
  waits += engine::Timer::AfterRealtime(timeOut, [done]() mutable { done.TrySetResult(nullptr); });
  // The copy lives in the coroutine's frame. After the wait the registry may be gone with its
  // owner, so the member itself could not be read for the check.
  engine::Ref<engine::Object> owner = owner_;
  UIEntity* result = co_await done.GetTask();
  if (!owner) co_return nullptr;
  waits.Clear();
  if (!result)
    log_.Error("Awaiting for UI Entity (" + std::string(entityType.Name()) + ") registration timed out!");
  co_return result;
}

bool UIEntityRegistry::RefusedAsDuplicate(const engine::TypeKey& entityType, UIEntity& entity) const {
  // Keys are compared by address, so only the exact class counts: with a base class registered, an
  // entity of a class derived from it is still accepted.
  if (std::none_of(_registeredEntities.begin(), _registeredEntities.end(),
                   [&entityType](const auto& registered) { return registered.first == &entityType; }))
    return false;
  log_.Error("Couldn't register ui entity " + std::string(entityType.Name()) +
             " -> Another instance of this entity is already registered.");
  engine::Engine::Destroy(entity.gameObject());
  return true;
}

engine::Task<> UIEntityRegistry::Add(const engine::TypeKey& entityType, engine::Ref<UIEntity> ref) {
  UIEntity* entity = ref.Get();
  if (!entity || RefusedAsDuplicate(entityType, *entity)) co_return;
  engine::Ref<engine::Object> owner = owner_;
  entity->gameObject().SetActive(false);
  co_await entity->OnCreation();
  if (!owner || !ref) co_return;
  // Another instance may have finished its own creation meanwhile.
  if (RefusedAsDuplicate(entityType, *entity)) co_return;
  _registeredEntities.emplace_back(&entityType, ref);
  _newRegisteredEntity = ref;
  log_.Info(entity->gameObject().GetName() + " => registered at " + UIManagerLog::Stamp());
}

}  // namespace corvane
