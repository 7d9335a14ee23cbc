#pragma once
// The base of every system: the behaviour that holds game logic.
//
// A system enters the SystemsContainer's catalogue under its concrete class when it is created,
// initialises asynchronously every time it is enabled (Initialization, which awaits OnSystemEnable), and
// receives its per-frame hooks only while Initialized is true. Disabling it cancels a pending
// initialisation, empties LifetimeDisposables and calls OnSystemDisable.
//
// Subclasses override the OnSystem... hooks, never the engine's handlers; a system class that declares one
// of the eight lifecycle handlers itself is reported when the system is constructed onto its object,
// active or not (a system that replaces the creation handler is reported, though it is then never
// catalogued: the catalogue entry is made there). Every system class declares ENGINE_OBJECT itself: the
// catalogue is keyed by it.

#include <optional>
#include <string>
#include <vector>

#include "engine/async/cancellation_source.hpp"
#include "engine/async/task.hpp"
#include "engine/reactive/observable_value.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "framework/utilities/mb_system_with_log.hpp"

namespace corvane {

class BaseSystem : public MBSystemWithLog {
  ENGINE_OBJECT(BaseSystem, MBSystemWithLog)

 public:
  BaseSystem();
  ~BaseSystem() override;

  // Everything the system subscribes to while enabled; emptied on every disable.
  engine::SubscriptionBag LifetimeDisposables;

  // From the class's CORVANE_SYSTEM_TAGS, applied at creation.
  const std::vector<std::string>& Tags() const { return tags_; }
  // True from the end of a successful initialisation to the start of the next one.
  engine::ObservableValue<bool>& Initialized() { return initialized_; }
  const engine::ObservableValue<bool>& Initialized() const { return initialized_; }

  // The asynchronous set-up awaited by every initialisation (resolve managers, subscribe to them).
  virtual engine::Task<> OnSystemEnable() { return engine::Task<>::Completed(); }
  virtual void OnSystemDisable() {}
  virtual void OnSystemUpdate() {}
  virtual void OnSystemFixedUpdate() {}
  virtual void OnSystemLateUpdate() {}

  // Initialized false, await OnSystemEnable, end as cancelled if `token` was cancelled meanwhile, else
  // Initialized true.
  virtual engine::Task<> Initialization(engine::CancellationToken token);

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnLateUpdate() override;
  // The prohibited-handler check, once per system placed on an object.
  void OnAttached() final;

 private:
  engine::Task<> InitializeAndCheck(engine::CancellationToken token);
  void CheckForIncorrectMethods() const;
  void CheckRequiredSystems() const;

  std::vector<std::string> tags_;
  engine::ObservableValue<bool> initialized_{false};
  std::optional<engine::CancellationSource> initializationCT_;
};

}  // namespace corvane
