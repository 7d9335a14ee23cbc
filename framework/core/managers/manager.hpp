#pragma once
// Managers: the game's long-lived services, one behaviour each, found through the ManagersContainer.
//
// Manager<> is the common base. A catalogued manager derives from Manager<T> over itself
// (`class MGame : public Manager<MGame>`, with ENGINE_OBJECT(MGame, corvane::Manager<MGame>)) and:
//   - is catalogued when created and removed from the catalogue when destroyed;
//   - on every enable runs ManagerInitialization() and registers when that task completes successfully
//     (inside the call when it completes synchronously); disabling it or AbortRegistration() before then
//     cancels the registration; a failed initialisation is logged and never registers;
//   - on disable unregisters, empties LifetimeDisposables, then calls OnManagerDisable().
// Its set-up and tear-down go into those two hooks: declaring one of the engine's creation, start,
// enable, disable or destruction handlers itself is reported when the manager is placed on an object.
// A class deriving from Manager<> directly is not catalogued and registers itself.

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

#include "engine/async/task.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/reactive/task_subscription.hpp"
#include "framework/core/managers/managers_container.hpp"
#include "framework/utilities/mb_with_log.hpp"
#include "framework/utilities/prohibited_handlers.hpp"

namespace corvane {

template <class T = void>
class Manager;

template <>
class Manager<void> : public MBWithLog {
  ENGINE_OBJECT(Manager<void>, MBWithLog)
};

template <class T>
class Manager : public Manager<void> {
  ENGINE_OBJECT(Manager, Manager<void>)

 public:
  // Everything that ends when the manager is disabled; holds the pending registration.
  engine::SubscriptionBag LifetimeDisposables;

  Manager() {
    static_assert(std::is_same_v<typename T::EngineSelf, T>,
                  "declare ENGINE_OBJECT(T, corvane::Manager<T>) in the manager class");
  }

  // Registers now; the initialisation's later completion will not register again. Logged and ignored
  // when a manager of type T is registered already.
  void ForceRegistration();
  // For a fatal problem found during initialisation: the manager stays catalogued but never registers,
  // so everything waiting for it times out.
  void AbortRegistration();
  // Logs each of the five prohibited engine handlers that the manager's own class declares.
  void CheckForIncorrectMethods() const;
  // Editing aid: names the scene object after the class.
  void Reset();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The check, once per manager placed on an object (complete by then); an instance made only to learn
  // about its class, on no object, is not checked.
  void OnAttached() final { CheckForIncorrectMethods(); }

  // The manager's set-up; it counts as registered only after this completes. Default: at once.
  virtual engine::Task<> ManagerInitialization() { return engine::Task<>::Completed(); }

  // Taken by ManagerInitialization before its first wait and tested after each: false once the manager
  // is destroyed, disabled or enabled again since. The routine itself runs on when the manager goes
  // (only the registration is cancelled), so it must end there without touching the manager.
  class SetUp {
   public:
    explicit operator bool() const {
      const Manager* m = manager_.Get();
      return m && m->isActiveAndEnabled() && m->setUps_ == number_;
    }

   private:
    friend class Manager;
    explicit SetUp(Manager& m) : manager_(&m), number_(m.setUps_) {}
    engine::Ref<Manager> manager_;
    std::uint64_t number_;
  };
  SetUp CurrentSetUp() { return SetUp(*this); }
  // The manager's tear-down, after it unregistered and LifetimeDisposables was emptied.
  virtual void OnManagerDisable() {}

 private:
  T* Self() { return static_cast<T*>(this); }

  bool skipRegistrationOnEnable_ = false;
  std::uint64_t setUps_ = 0;  // set-ups begun: one per enable
};

template <class T>
void Manager<T>::CheckForIncorrectMethods() const {
  // GetType is the concrete class: a manager derived from another is checked as itself.
  const engine::TypeKey& type = GetType();
  for (engine::Handler h : DeclaredAmong(type, kManagerProhibitedHandlers))
    engine::Log::Error("[Manager]: Prohibited method declared! Manager = " + std::string(type.Name()) +
                       "; methodName = " + std::string(engine::HandlerName(h)));
}

template <class T>
void Manager<T>::Reset() {
  std::string name(engine::TypeKeyOf<T>().ShortName());
  if (gameObject().GetName() != name) gameObject().SetName(name);
}

template <class T>
void Manager<T>::OnCreate() {
  if (ManagersContainer* container = ManagersContainer::Instance()) container->AddManagerToCatalog(GetType());
}

template <class T>
void Manager<T>::OnEnable() {
  skipRegistrationOnEnable_ = false;
  ++setUps_;
  engine::Task<> initialization;
  try {
    initialization = ManagerInitialization();
  } catch (...) {
    initialization = engine::Task<>::FromException(std::current_exception());
  }
  // The wait is a subscription in LifetimeDisposables: emptying the bag (disable, abort) cancels it. A
  // failure is left unread here, so the task logs it when it goes.
  LifetimeDisposables.Add(engine::OnTaskCompleted(std::move(initialization), [this](const engine::Task<>& done) {
    if (!done.IsCompletedSuccessfully() || skipRegistrationOnEnable_) return;
    if (ManagersContainer* container = ManagersContainer::Instance()) container->RegisterManager<T>(Self());
  }));
}

template <class T>
void Manager<T>::OnDisable() {
  if (ManagersContainer* container = ManagersContainer::Instance()) container->UnregisterManager<T>(Self());
  LifetimeDisposables.Clear();
  OnManagerDisable();
}

template <class T>
void Manager<T>::OnDestroy() {
  if (ManagersContainer* container = ManagersContainer::Instance()) container->RemoveManagerFromCatalog(GetType());
}

template <class T>
void Manager<T>::ForceRegistration() {
  skipRegistrationOnEnable_ = true;
  ManagersContainer* container = ManagersContainer::Instance();
  if (!container) return;
  if (container->Resolve<T>() != nullptr) {
    engine::Log::Info("[Manager]: Manager " + std::string(engine::TypeKeyOf<T>().Name()) + " is already registered.");
    return;
  }
  container->RegisterManager<T>(Self());
}

template <class T>
void Manager<T>::AbortRegistration() {
  skipRegistrationOnEnable_ = true;
  LifetimeDisposables.Clear();
  if (ManagersContainer* container = ManagersContainer::Instance()) container->UnregisterManager<T>(Self());
}

}  // namespace corvane
