#pragma once
// RunState<T>: a piece of state that lives for one engine run (the input queue, the screen size, a
// list of listeners, ...), made from T's defaults on first use as a registration with the current
// engine's Session and ended with it. What was true of one run is never seen by the next one, and
// nothing has to reset it.
//
// Between runs there is no state: readers see a default T, and whatever would change state (or keep
// something for later) is refused with std::logic_error, as a service's Get() is.

#include <stdexcept>

#include "engine/core/engine.hpp"

namespace engine {

template <class T>
class RunState {
 public:
  // The current run's T; throws std::logic_error when there is no engine (or it is closing).
  static T& Get() {
    Engine* current = Engine::TryCurrent();
    if (!current) throw std::logic_error("no Engine: per-run state exists only while an engine runs");
    return current->session().Get<T>();
  }
  // The current run's T, or null (no engine, or nothing made yet in this run).
  static T* Find() {
    Engine* current = Engine::TryCurrent();
    return current ? current->session().Find<T>() : nullptr;
  }
  // The current run's T; a default T between runs (never one a run has changed).
  static const T& Read() {
    if (Engine* current = Engine::TryCurrent()) {
      if (T* existing = current->session().Find<T>()) return *existing;
      if (!current->session().closing()) return current->session().Get<T>();
    }
    static const T defaults{};
    return defaults;
  }
};

}  // namespace engine
