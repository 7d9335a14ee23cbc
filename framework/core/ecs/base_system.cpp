/*
 * Turns the engine's handlers into a system's life cycle. Enabling launches an initialisation that
 * nobody awaits, with a token from initializationCT_, which disabling cancels. initialized_ is the
 * gate in front of the three update hooks; Initialization closes it at its start and opens it once
 * the token check has passed.
 */
#include "framework/core/ecs/base_system.hpp"

#include "engine/async/operation_canceled_error.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "framework/core/ecs/systems_container.hpp"
#include "framework/utilities/prohibited_handlers.hpp"

namespace corvane {

BaseSystem::BaseSystem() = default;
BaseSystem::~BaseSystem() = default;

void BaseSystem::OnAttached() { CheckForIncorrectMethods(); }

// Declared tags are merged in, skipping those already present. Without a container the system
// stays uncatalogued and no error is raised.
void BaseSystem::OnCreate() {
  initialized_.SetValue(false);
  if (const auto* declared = GetType().GetAttribute<SystemTagsAttribute>())
    for (const std::string& tag : declared->tags)
      if (std::find(tags_.begin(), tags_.end(), tag) == tags_.end()) tags_.push_back(tag);
  if (SystemsContainer* container = SystemsContainer::Instance()) container->AddSystemToCatalog(this, GetType());
}

void BaseSystem::OnStart() { CheckRequiredSystems(); }

void BaseSystem::OnEnable() {
  // A cancelled source stays cancelled, so each enable needs a fresh one.
  initializationCT_.emplace();
  InitializeAndCheck(initializationCT_->Token()).Forget();
}

engine::Task<> BaseSystem::InitializeAndCheck(engine::CancellationToken token) {
  // A cancelled initialisation ends this routine as cancelled too: the check after it is skipped.
  co_await Initialization(token);
  CheckRequiredSystems();
}

engine::Task<> BaseSystem::Initialization(engine::CancellationToken token) {
  initialized_.SetValue(false);
  co_await OnSystemEnable();
  // Checked before touching the system again: disabling (or destroying) it cancelled the token.
  token.ThrowIfCancellationRequested();
  initialized_.SetValue(true);
}

// Cancelling comes first, so an initialisation still waiting ends at its token check instead of
// opening the gate. initialized_ is not reset here but at the next enable.
void BaseSystem::OnDisable() {
  if (initializationCT_) {
    initializationCT_->Cancel();
    initializationCT_.reset();
  }
  LifetimeDisposables.Clear();
  OnSystemDisable();
}

void BaseSystem::OnDestroy() {
  if (SystemsContainer* container = SystemsContainer::Instance()) container->RemoveSystemFromCatalog(this, GetType());
}

void BaseSystem::OnUpdate() {
  if (initialized_.Value()) OnSystemUpdate();
}

void BaseSystem::OnFixedUpdate() {
  if (initialized_.Value()) OnSystemFixedUpdate();
}

void BaseSystem::OnLateUpdate() {
  if (initialized_.Value()) OnSystemLateUpdate();
}

void BaseSystem::CheckForIncorrectMethods() const {
  for (engine::Handler h : DeclaredAmong(GetType(), kEntityProhibitedHandlers))
    LogError("Prohibited method declared! System = " + std::string(GetType().Name()) +
             "; methodName = " + std::string(engine::HandlerName(h)));
}

// Runs at start and again after a completed initialisation. It only logs, so the system keeps
// running; with no container, every requirement counts as missing.
void BaseSystem::CheckRequiredSystems() const {
  const auto* required = GetType().GetAttribute<RequireAnotherSystemsAttribute>();
  if (!required) return;
  SystemsContainer* container = SystemsContainer::Instance();
  for (const engine::TypeKey* system : required->systems) {
    if (container && container->CheckIfSystemEnabled(*system)) continue;
    LogError("Missing required system! EntitySystem = " + std::string(GetType().Name()) +
             "; requiredSystem = " + std::string(system->Name()));
  }
}

}  // namespace corvane
