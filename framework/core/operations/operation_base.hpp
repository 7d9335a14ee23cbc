#pragma once
// Operations: named, reusable asynchronous procedures that any code starts by type through
// Operations::Run<T>(), without holding the operation (see operations.hpp).
//
// OperationBase<> is the plain operation: Run() and Run(args) complete at once unless overridden.
// OperationBase<T> is the base of operations that take an argument of type T: they override Run(T), and
// Run(args) forwards an argument that holds a T to it; any other argument, none included, is logged
// as an error and the operation completes at once without running. So an operation with an argument
// type must be run with its argument: its Run() logs the same error. A subclass that overrides Run(T)
// hides the other two overloads unless it says `using OperationBase<T>::Run;`.

#include <any>
#include <string>

#include "engine/async/task.hpp"
#include "engine/core/log.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace corvane {

template <class T = void>
class OperationBase;

template <>
class OperationBase<void> : public MBWithLog {
  ENGINE_OBJECT(OperationBase<void>, MBWithLog)

 public:
  virtual engine::Task<> Run() { return engine::Task<>::Completed(); }
  virtual engine::Task<> Run(std::any /*args*/) { return engine::Task<>::Completed(); }
};

template <class T>
class OperationBase : public OperationBase<void> {
  ENGINE_OBJECT(OperationBase, OperationBase<void>)

 public:
  engine::Task<> Run() override { return Run(std::any()); }
  engine::Task<> Run(std::any args) override {
    if (T* typed = std::any_cast<T>(&args)) return Run(std::move(*typed));
    engine::Log::Error("[Operations]: operation " + std::string(GetType().Name()) +
                       " called with incorrect arguments");
    return engine::Task<>::Completed();
  }
  virtual engine::Task<> Run(T /*args*/) { return engine::Task<>::Completed(); }
};

}  // namespace corvane
