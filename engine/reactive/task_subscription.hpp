#pragma once
// Watching a task through a Disposable, for code that holds its waits in a SubscriptionBag:
//
//   OnTaskCompleted(ManagerInitialization(), [this](const Task<>& t) {
//     if (t.IsCompletedSuccessfully()) Register();
//   }).AddTo(LifetimeDisposables);
//
// `fn` runs once, when the task ends (inside the completing call; at once, inside this call, when the
// task has already ended), unless the Disposable was disposed first; disposing also releases `fn`.
// The task's outcome is left for `fn` to read: a failure nobody reads is logged when the task goes
// (see task.hpp), so a watcher that was disposed before the end does not swallow it.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/async/task.hpp"
#include "engine/reactive/disposable.hpp"

namespace engine {

template <class T>
Disposable OnTaskCompleted(Task<T> task, std::type_identity_t<std::function<void(const Task<T>&)>> fn) {
  if (!fn) return {};
  if (task.IsCompleted()) {
    fn(task);
    return {};
  }
  auto watcher = std::make_shared<std::function<void(const Task<T>&)>>(std::move(fn));
  [](Task<T> t, std::shared_ptr<std::function<void(const Task<T>&)>> w) -> Task<> {
    co_await t.Finished();
    if (*w) {
      auto f = std::move(*w);
      *w = nullptr;
      f(t);
    }
  }(std::move(task), watcher)
      .Forget();
  return Disposable::FromAction([watcher] { *watcher = nullptr; });
}

}  // namespace engine
