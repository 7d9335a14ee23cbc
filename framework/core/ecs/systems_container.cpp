/*
 * Keeps the catalogue as a vector of type keys and references to systems, and answers queries by
 * scanning it. Switching and waiting work on a copied list of references, so the catalogue may
 * change meanwhile, and each reference is tested again just before use. The awaiters go through
 * their list one system at a time. Automatic registration only creates and attaches components; it
 * makes no catalogue entry itself.
 */
#include "framework/core/ecs/systems_container.hpp"

#include <algorithm>
#include <memory>

#include "engine/async/delay.hpp"
#include "engine/async/operation_canceled_error.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/ecs/base_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "framework/utilities/errors.hpp"

namespace corvane {
namespace {

// Completes at the first moment `value` holds true (at once if it does).
// Only the subscription holds the completion source: if the value (its system) is destroyed first, the
// wait ends cancelled instead of hanging on for ever.
engine::Task<> WhenTrue(engine::ObservableValue<bool>& value) {
  if (value.Value()) co_return;
  engine::TaskCompletionSource<> reached;
  // The task must be taken before the source is moved into the subscription's callback.
  engine::Task<> done = reached.GetTask();
  engine::Disposable subscription = value.Subscribe([reached = std::move(reached)](const bool& v) mutable {
    if (v) reached.TrySetResult();
  });
  // A cancelled wait leaves here as an exception, which AwaitEach catches. After the wait `value`
  // may be gone, so it is not touched again.
  co_await done;
  subscription.Dispose();
}

}  // namespace

SystemsContainer::SystemsContainer() = default;
SystemsContainer::~SystemsContainer() = default;

void SystemsContainer::AddSystemToCatalog(BaseSystem* system, const engine::TypeKey& systemType) {
  if (!system) throw ArgumentNullError("system");
  if (CheckIfSystemCataloged(systemType)) {
    engine::Log::Error("[SystemsContainer]: Couldn't add system to catalog " + std::string(systemType.Name()) +
                       " -> " + system->gameObject().GetName() + "! Another instance of this system is already added.");
    return;
  }
  catalog_.emplace_back(&systemType, engine::Ref<BaseSystem>(system));
}

void SystemsContainer::RemoveSystemFromCatalog(const BaseSystem* system, const engine::TypeKey& systemType) {
  if (!system) throw ArgumentNullError("system");
  auto it = std::find_if(catalog_.begin(), catalog_.end(), [&](const Entry& e) {
    // An entry whose system is gone matches any caller, so it can still be cleared. Erasing one
    // entry is enough, since adding refuses a second one for the same key.
    return e.first == &systemType && (!e.second || e.second.Get() == system);
  });
  if (it != catalog_.end()) catalog_.erase(it);
}

// Only the key is compared: an entry whose system is gone still counts until it is removed.
bool SystemsContainer::CheckIfSystemCataloged(const engine::TypeKey& systemType) const {
  return std::any_of(catalog_.begin(), catalog_.end(), [&](const Entry& e) { return e.first == &systemType; });
}

bool SystemsContainer::CheckIfSystemEnabled(const engine::TypeKey& systemType) const {
  for (const Entry& e : catalog_)
    if (e.first == &systemType) return e.second && e.second->enabled();
  return false;
}

// With `all` set the tag is ignored. Systems already gone are left out.
std::vector<engine::Ref<BaseSystem>> SystemsContainer::Matching(std::string_view tag, bool all) const {
  std::vector<engine::Ref<BaseSystem>> out;
  for (const Entry& e : catalog_) {
    BaseSystem* s = e.second.Get();
    if (!s) continue;
    if (all || std::find(s->Tags().begin(), s->Tags().end(), tag) != s->Tags().end()) out.push_back(e.second);
  }
  return out;
}

void SystemsContainer::EnableSystemsWithTag(std::string_view tag) {
  for (auto& s : Matching(tag, false))
    if (BaseSystem* p = s.Get()) p->SetEnabled(true);
}

void SystemsContainer::DisableSystemsWithTag(std::string_view tag) {
  for (auto& s : Matching(tag, false))
    if (BaseSystem* p = s.Get()) p->SetEnabled(false);
}

void SystemsContainer::EnableAllRegisteredSystems() {
  for (auto& s : Matching({}, true))
    if (BaseSystem* p = s.Get()) p->SetEnabled(true);
}

void SystemsContainer::DisableAllRegisteredSystems() {
  for (auto& s : Matching({}, true))
    if (BaseSystem* p = s.Get()) p->SetEnabled(false);
}

// The list is taken by value so that it lives in the coroutine across the waits. Waiting in turn
// costs no extra time: systems ready at ticks 3, 1 and 5 end the wait at tick 5, as the second is
// already true when its turn comes.
engine::Task<> SystemsContainer::AwaitEach(std::vector<engine::Ref<BaseSystem>> systems) {
  for (auto& s : systems) {
    BaseSystem* p = s.Get();
    if (!p) continue;
    try {
      co_await WhenTrue(p->Initialized());
    } catch (const engine::OperationCanceledError&) {
      // Destroyed before it initialised: it never will; the others still count.
    }
  }
}

// The key is held by reference across the waits, so it must outlive the task.
engine::Task<> SystemsContainer::SystemInitializationAwaiter(const engine::TypeKey& systemType) {
  if (!CheckIfSystemCataloged(systemType)) co_await engine::NextFrame();
  // Collected after the possible one-frame wait, so a system catalogued during that frame is
  // included; later ones are not.
  std::vector<engine::Ref<BaseSystem>> list;
  for (const Entry& e : catalog_)
    if (e.first == &systemType) list.push_back(e.second);
  if (list.empty()) {
    engine::Log::Error("System " + std::string(systemType.Name()) + " is not cataloged.");
    co_return;
  }
  co_await AwaitEach(std::move(list));
}

// The tag is an owned string because the coroutine reads it again after the frame, when a caller's
// view might have ended.
engine::Task<> SystemsContainer::SystemsWithTagInitializationAwaiter(std::string tag) {
  if (Matching(tag, false).empty()) co_await engine::NextFrame();
  co_await AwaitEach(Matching(tag, false));
}

engine::Task<> SystemsContainer::AllSystemsInitializationAwaiter() {
  if (catalog_.empty()) co_await engine::NextFrame();
  co_await AwaitEach(Matching({}, true));
}

void SystemsContainer::RegisterSystemsAutomatically() {
  // Once per engine run: the mark is a registration with the engine's session.
  struct Done {};
  engine::Engine* engine = engine::Engine::TryCurrent();
  // Without an engine nothing is marked, so a later call can still do the work.
  if (!engine || engine->session().Find<Done>()) return;
  // Marked before attaching, so a call made while systems are being attached returns at once.
  engine->session().Get<Done>();
  // Copied: attaching a system may register more types (first use of a class's key).
  std::vector<const engine::TypeKey*> types(engine::TypeKey::All().begin(), engine::TypeKey::All().end());
  for (const engine::TypeKey* type : types) {
    if (!type->IsA<BaseSystem>() || !type->CanCreate()) continue;
    if (!type->GetAttribute<RegisterAutomaticallyAttribute>()) continue;
    // Checked at each step, because a system attached earlier in this loop may have brought this
    // one in.
    if (CheckIfSystemCataloged(*type)) {
      engine::Log::Info("System " + std::string(type->Name()) + " is already registered.");
      continue;
    }
    std::unique_ptr<engine::Object> made = type->Create();
    // Tested while `made` still owns the object, so one that is not a component is destroyed here;
    // ownership is released only once the cast is known to hold.
    if (!dynamic_cast<engine::Component*>(made.get())) continue;
    gameObject().AddComponent(std::unique_ptr<engine::Component>(static_cast<engine::Component*>(made.release())));
  }
}

}  // namespace corvane
