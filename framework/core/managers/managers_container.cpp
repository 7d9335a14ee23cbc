#include "framework/core/managers/managers_container.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/async/cancellation_source.hpp"
#include "engine/async/delay.hpp"
#include "engine/async/operation_canceled_error.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/core/log.hpp"
#include "framework/core/managers/manager.hpp"
#include "framework/utilities/errors.hpp"

namespace corvane {
namespace {

// Ends the lookup with null once `seconds` of real time have passed, unless cancelled first. When the
// engine goes away first the lookup ends cancelled, so that nothing waits on a clock that stopped.
engine::Task<> TimeOut(engine::TaskCompletionSource<Manager<void>*> lookup, double seconds,
                       engine::CancellationToken token) {
  try {
    co_await engine::DelayRealtime(seconds, token);
  } catch (const engine::OperationCanceledError&) {
    if (!token.IsCancellationRequested()) lookup.TrySetCanceled();
    co_return;
  }
  lookup.TrySetResult(nullptr);
}

}  // namespace

ManagersContainer::ManagersContainer() = default;
ManagersContainer::~ManagersContainer() = default;

void ManagersContainer::RegisterManager(const engine::TypeKey& key, Manager<void>* manager) {
  if (!manager) throw ArgumentNullError("manager");
  for (const auto& entry : registeredManagers_) {
    if (entry.first != &key) continue;
    engine::Log::Error("[ManagersContainer]: Couldn't register manager " + std::string(key.Name()) + " -> " +
                       manager->gameObject().GetName() + "! Another instance of this manager is already registered.");
    return;
  }
  registeredManagers_.emplace_back(&key, engine::Ref<Manager<void>>(manager));
  newRegisteredManager_.SetValue(engine::Ref<Manager<void>>(manager));
}

void ManagersContainer::UnregisterManager(const engine::TypeKey& key, Manager<void>* manager) {
  if (!manager) throw ArgumentNullError("manager");
  auto it = std::find_if(registeredManagers_.begin(), registeredManagers_.end(),
                         [&](const auto& entry) { return entry.first == &key; });
  if (it == registeredManagers_.end()) return;
  registeredManagers_.erase(it);
  // The latest registered manager must still be registered, or a lookup started now would take a
  // manager that is not (yet again) ready.
  Manager<void>* latest = newRegisteredManager_.Value().Get();
  if (latest && std::none_of(registeredManagers_.begin(), registeredManagers_.end(),
                             [&](const auto& entry) { return entry.second.Get() == latest; }))
    newRegisteredManager_.SetValue(engine::Ref<Manager<void>>());
}

Manager<void>* ManagersContainer::Resolve(const engine::TypeKey& managerType) const {
  for (const auto& entry : registeredManagers_)
    if (entry.first == &managerType) return entry.second.Get();
  return nullptr;
}

engine::Task<Manager<void>*> ManagersContainer::ResolveAsync(const engine::TypeKey& managerType, float timeOut,
                                                             CallSite caller) {
  const std::string trace = caller.ToString();
  if (Manager<void>* registered = Resolve(managerType)) co_return registered;

  engine::TaskCompletionSource<Manager<void>*> lookup;
  engine::CancellationSource timer;
  // New subscribers get the current value first: the latest registered manager is tested at once.
  // A registration made inside another registration's notification (a resumed lookup that lets its
  // manager finish initialising) replaces the value being delivered, so a waiting lookup may never see
  // its own manager go by: every notification therefore also asks the registry.
  engine::Disposable subscription = newRegisteredManager_.Subscribe(
      [this, lookup, &managerType](const engine::Ref<Manager<void>>& latest) mutable {
        Manager<void>* m = latest.Get();
        if (m && &m->GetType() == &managerType) {
          lookup.TrySetResult(m);
        } else if (Manager<void>* registered = Resolve(managerType)) {
          lookup.TrySetResult(registered);
        }
      });
  if (!lookup.IsCompleted()) TimeOut(lookup, timeOut, timer.Token()).Forget();
  Manager<void>* found = co_await lookup.GetTask();
  timer.Cancel();
  subscription.Dispose();
  if (!found) {
    engine::Log::Error("[ManagersContainer]: Awaiting for " + std::string(managerType.Name()) + " Manager timed out!");
    engine::Log::Error("StackTrace: " + trace);
  }
  co_return found;
}

void ManagersContainer::AddManagerToCatalog(const engine::TypeKey& managerType) {
  if (std::find(catalog_.begin(), catalog_.end(), &managerType) != catalog_.end()) {
    engine::Log::Error("[ManagersContainer]: Couldn't add " + std::string(managerType.Name()) +
                       " manager to catalog Another instance of this manager is already added.");
    return;
  }
  catalog_.push_back(&managerType);
  ++catalogVersion_;
}

void ManagersContainer::RemoveManagerFromCatalog(const engine::TypeKey& managerType) {
  auto it = std::find(catalog_.begin(), catalog_.end(), &managerType);
  if (it == catalog_.end()) return;
  catalog_.erase(it);
  ++catalogVersion_;
}

engine::Task<> ManagersContainer::AllManagersRegistrationAwaiter() {
  const std::uint64_t version = catalogVersion_;
  for (std::size_t i = 0; i < catalog_.size(); ++i) {
    co_await ResolveAsync(*catalog_[i], DEFAULT_TIMEOUT);
    if (catalogVersion_ != version)
      throw std::logic_error("[ManagersContainer]: The manager catalog changed while waiting for registrations.");
  }
}

}  // namespace corvane
