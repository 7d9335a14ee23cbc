#pragma once
// WhenAll: one task that completes when every given task has completed.
//
// It always waits for all of them, even after one has failed. Then it fails with the first failure (in
// argument order), else it is cancelled if any was cancelled, else it succeeds (with the results in
// argument order for the vector of typed tasks).

#include <exception>
#include <utility>
#include <vector>

#include "engine/async/operation_canceled_error.hpp"
#include "engine/async/task.hpp"

namespace engine {

namespace detail {
// Awaits one task, remembering the first failure and whether anything was cancelled.
struct WhenAllOutcome {
  std::exception_ptr failure;
  std::exception_ptr cancel;

  void Rethrow() const {
    if (failure) std::rethrow_exception(failure);
    if (cancel) std::rethrow_exception(cancel);
  }
  template <class T>
  Task<> Await(const Task<T>& task) {
    try {
      co_await task;
    } catch (const OperationCanceledError&) {
      if (!cancel) cancel = std::current_exception();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
};
}  // namespace detail

template <class T>
Task<> WhenAll(std::vector<Task<T>> tasks) requires std::is_void_v<T> {
  detail::WhenAllOutcome outcome;
  for (const auto& t : tasks) co_await outcome.Await(t);
  outcome.Rethrow();
}

template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) requires(!std::is_void_v<T>) {
  detail::WhenAllOutcome outcome;
  for (const auto& t : tasks) co_await outcome.Await(t);
  outcome.Rethrow();
  std::vector<T> results;
  results.reserve(tasks.size());
  for (const auto& t : tasks) results.push_back(t.Result());
  co_return results;
}

template <class... T>
Task<> WhenAll(Task<T>... tasks) {
  detail::WhenAllOutcome outcome;
  ((co_await outcome.Await(tasks)), ...);
  outcome.Rethrow();
}

}  // namespace engine
