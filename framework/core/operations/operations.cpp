/*
 * Keeps a session-wide list pairing each operation's run-time type with a reference to it.
 * OnCreate fills it from the components of its own scene object, and Run<T>() reads it through
 * Find. Entries are not removed, so a destroyed operation leaves an empty reference that OnCreate
 * can refill.
 */
#include "framework/core/operations/operations.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/scene_object.hpp"
#include "engine/core/engine.hpp"

namespace corvane {

Operations::Registry& Operations::RegisteredOperations() {
  // Per engine run: a registration with the engine's session.
  struct State {
    Registry registry;
  };
  return engine::Engine::Current().session().Get<State>().registry;
}

// A destroyed operation also gives null, so Run<T>() logs it as not registered.
OperationBase<>* Operations::Find(const engine::TypeKey& type) {
  Registry& registry = RegisteredOperations();
  auto it = std::find_if(registry.begin(), registry.end(), [&](const auto& e) { return e.first == &type; });
  return it == registry.end() ? nullptr : it->second.Get();
}

std::size_t Operations::RegisteredCount() {
  Registry& registry = RegisteredOperations();
  return static_cast<std::size_t>(
      std::count_if(registry.begin(), registry.end(), [](const auto& e) { return static_cast<bool>(e.second); }));
}

void Operations::OnCreate() {
  Registry& registry = RegisteredOperations();
  engine::SceneObject& object = gameObject();
  for (int i = 0; i < object.componentCount(); ++i) {
    auto* operation = dynamic_cast<OperationBase<>*>(&object.GetComponentAt(i));
    if (!operation) continue;
    // This is the exact class, so a lookup by a base type misses.
    const engine::TypeKey* type = &operation->GetType();
    auto it = std::find_if(registry.begin(), registry.end(), [&](const auto& e) { return e.first == type; });
    if (it == registry.end()) {
      registry.emplace_back(type, engine::Ref<OperationBase<>>(operation));
    } else if (!it->second) {
      it->second = engine::Ref<OperationBase<>>(operation);
    } else {
      // Operations visited before the duplicate stay registered; later ones are not reached.
      throw std::invalid_argument("[Operations]: an operation of type " + std::string(type->Name()) +
                                  " is registered already");
    }
  }
}

}  // namespace corvane
