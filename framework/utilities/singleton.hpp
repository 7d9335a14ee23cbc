#pragma once
// A scene singleton: the one behaviour of class T, found in the loaded scenes or created on first access
// on an object of its own that survives scene loads.
//
// Once the application quits or any T is destroyed, Instance() logs a warning and returns null for the
// rest of the run (the engine session), so that teardown code can tell the registries are gone.

#include <mutex>
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

namespace corvane {

template <class T>
class Singleton : public engine::Behaviour {
  ENGINE_OBJECT(Singleton, engine::Behaviour)

 public:
  // T or null (shut down, or no engine).
  static T* Instance();

  // Subclasses that handle destruction call this first.
  void OnDestroy() override {
    if (StaticState* state = State()) state->shuttingDown = true;
  }

 private:
  // Per engine run: a registration with the engine's session.
  struct StaticState {
    bool shuttingDown = false;
    engine::Ref<T> instance;
  };
  // Null without an engine.
  static StaticState* State();
  // Creation may run T's OnCreate, which may ask for the instance again: the lock is recursive.
  inline static std::recursive_mutex lock_;
};

template <class T>
typename Singleton<T>::StaticState* Singleton<T>::State() {
  engine::Engine* engine = engine::Engine::TryCurrent();
  return engine ? &engine->session().template Get<StaticState>() : nullptr;
}

template <class T>
T* Singleton<T>::Instance() {
  engine::Engine* engine = engine::Engine::TryCurrent();
  if (!engine) return nullptr;
  StaticState& state = *State();
  if (engine->quitRequested()) state.shuttingDown = true;
  if (state.shuttingDown) {
    engine::Log::Warning("[Singleton] Instance '" + std::string(engine::TypeKeyOf<T>().Name()) +
                         "' already destroyed. Returning null.");
    return nullptr;
  }
  std::lock_guard guard(lock_);
  if (T* existing = state.instance.Get()) return existing;
  T* found = engine->activeScene().template FindComponent<T>();
  if (!found) found = engine->persistentScene().template FindComponent<T>();
  if (found) {
    state.instance = found;
    return found;
  }
  // Built detached so that the instance is known before T's own lifecycle runs.
  auto object = std::make_unique<engine::SceneObject>(std::string(engine::TypeKeyOf<T>().ShortName()));
  T& created = object->template AddComponent<T>();
  state.instance = &created;
  engine->persistentScene().Adopt(std::move(object));
  return state.instance.Get();
}

}  // namespace corvane
