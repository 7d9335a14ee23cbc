#pragma once
// EngineService<T>: one T per engine run, made on first use as a registration with the engine's Session
// and ended with it (after the objects and the hooks, so components can still unregister from it while
// they are torn down). Adapters such as the physics world, the navigation crowd and the animator pass use
// it instead of the engine knowing them.
//
// T is constructed as T(Engine&) and may add hooks there. Its destructor runs as the session closes: the
// engine's hooks are gone by then (RemoveHook finds nothing) and Engine::TryCurrent() is null.

#include <stdexcept>

#include "engine/core/engine.hpp"

namespace engine {

template <class T>
class EngineService {
 public:
  // The current engine's instance; throws std::logic_error when there is no engine.
  static T& Get() {
    Engine* current = Engine::TryCurrent();
    if (!current) throw std::logic_error("no Engine: construct one before using its services");
    return current->session().Get<T>(*current);
  }
  // Null when no instance was made for the current engine (nothing to unregister from).
  static T* TryGet() {
    Engine* current = Engine::TryCurrent();
    return current ? current->session().Find<T>() : nullptr;
  }
};

}  // namespace engine
