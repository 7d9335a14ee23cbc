#pragma once
// Operations: the registry behaviour. Placed on the scene object that carries the game's operations,
// it registers each of them under its run-time type when the object is created; Run<T>() then finds
// the operation of type T and runs it. The registry is static for the run (the engine session): it
// outlives the object that filled it.
//
// A second live operation of a registered type is refused with std::invalid_argument, raised from the
// creation callback. An entry whose operation was destroyed is replaced by the next registration of
// its type, so a reloaded scene registers its operations again.

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "framework/core/operations/operation_base.hpp"

namespace corvane {

class Operations final : public engine::Behaviour {
  ENGINE_OBJECT(Operations, engine::Behaviour)

 public:
  // Runs the registered operation of type T and completes when it does (its errors reach the caller).
  // An unregistered T is logged as "[Operations]: <full name of T> operation is not registered" and
  // completes at once.
  template <class T>
  static engine::Task<> Run() {
    const engine::TypeKey& type = engine::TypeKeyOf<T>();
    OperationBase<>* operation = Find(type);
    if (!operation) {
      engine::Log::Error("[Operations]: " + std::string(type.Name()) + " operation is not registered");
      return engine::Task<>::Completed();
    }
    // An operation that throws before its first suspension fails the task, as a coroutine's would.
    try {
      return operation->Run();
    } catch (...) {
      return engine::Task<>::FromException(std::current_exception());
    }
  }

  // The live registered operation of exactly `type`, or null.
  static OperationBase<>* Find(const engine::TypeKey& type);
  static std::size_t RegisteredCount();

  void OnCreate() override;

 private:
  using Registry = std::vector<std::pair<const engine::TypeKey*, engine::Ref<OperationBase<>>>>;
  static Registry& RegisteredOperations();
};

}  // namespace corvane
