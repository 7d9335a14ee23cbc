#include "engine/core/engine.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/core/log.hpp"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

namespace detail {
namespace {
// The behaviours whose handlers run now, innermost first, linked through the stack. A behaviour
// destroyed by its own handler clears its entry, so that what the handler throws is reported without
// touching it. Handlers run for every behaviour every frame: this costs two stores a call, where a
// checked handle would cost a reference count (and an allocation on first use).
class Invocation {
 public:
  explicit Invocation(Behaviour& b) noexcept : behaviour_(&b), outer_(s_innermost) { s_innermost = this; }
  ~Invocation() { s_innermost = outer_; }
  Invocation(const Invocation&) = delete;
  Invocation& operator=(const Invocation&) = delete;

  Behaviour* behaviour() const { return behaviour_; }
  static void Forget(const Behaviour& b) noexcept {
    for (Invocation* i = s_innermost; i; i = i->outer_)
      if (i->behaviour_ == &b) i->behaviour_ = nullptr;
  }

 private:
  Behaviour* behaviour_;
  Invocation* outer_;
  static inline Invocation* s_innermost = nullptr;
};
}  // namespace

void ForgetInvocations(const Behaviour& b) noexcept { Invocation::Forget(b); }

void InvokeHandler(Behaviour& b, Handler h) {
  const TypeKey& type = b.GetType();  // read now: the handler may destroy b
  Invocation running(b);
  try {
    switch (h) {
      case Handler::OnCreate: b.OnCreate(); break;
      case Handler::OnEnable: b.OnEnable(); break;
      case Handler::OnStart: b.OnStart(); break;
      case Handler::OnUpdate: b.OnUpdate(); break;
      case Handler::OnFixedUpdate: b.OnFixedUpdate(); break;
      case Handler::OnLateUpdate: b.OnLateUpdate(); break;
      case Handler::OnDisable: b.OnDisable(); break;
      case Handler::OnDestroy: b.OnDestroy(); break;
      case Handler::OnTriggerEnter:
      case Handler::OnAnimatorIK: break;  // carry arguments: see InvokeEventHandler
    }
  } catch (...) {
    Behaviour* alive = running.behaviour();
    LogHandlerException(type, h, alive ? &alive->gameObject() : nullptr);
  }
}

void LogHandlerException(const TypeKey& type, Handler h, const Object* context) {
  const std::string where = std::string(type.Name()) + "." + std::string(HandlerName(h));
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Exception in " + where + ": " + e.what(), context);
  } catch (...) {
    Log::Error("Unknown exception in " + where, context);
  }
}

void CollectHandlers(const SceneObject& o, Handler h, std::vector<Ref<Behaviour>>& out) {
  out.clear();
  for (std::size_t i = 0; i < o.behaviourCount(); ++i) {
    Behaviour* b = o.BehaviourAt(i);
    if (HasHandler(b->handlers_, h)) out.emplace_back(b);
  }
}
}  // namespace detail

namespace {
// Refused before anything of the new engine exists, so the running one keeps its time and its scenes.
EngineOptions CheckedFirst(EngineOptions options) {
  if (g_current) throw std::logic_error("one Engine at a time: destroy the previous one first");
  return options;
}

// A transform is its object's place in the hierarchy: without it the object is broken for good.
bool RefusedAsTransform(const Object& object) {
  const auto* transform = dynamic_cast<const Transform*>(&object);
  if (!transform) return false;
  const SceneObject& owner = transform->gameObject();
  Log::Error("Cannot destroy the transform of '" + owner.GetName() + "' on its own: destroy its object instead",
             &owner);
  return true;
}
}  // namespace

Engine::Engine(EngineOptions options) : options_(CheckedFirst(options)) {
  g_current = this;
  Time::s_ = detail::TimeState{};
  if (options_.simulatedClock) {
    auto sim = std::make_unique<SimulatedClock>();
    simulated_ = sim.get();
    clock_ = std::move(sim);
  } else {
    clock_ = std::make_unique<SteadyClock>();
  }
  lastReal_ = clock_->Now();
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
  active_ = std::make_unique<Scene>(*this, "Untitled");
}

Engine::~Engine() {
  // 1. Objects first, with their callbacks, while every service they may call is still here.
  active_->Clear();
  persistent_->Clear();
  active_->Clear();  // what the persistent objects' callbacks created
  ProcessDestroyQueue();
  // 2. The scenes.
  active_.reset();
  persistent_.reset();
  // 3. No longer current: nothing can make a new registration from here on.
  g_current = nullptr;
  // 4. The hooks, taken out of their lists first: what a hook owns may call RemoveHook as it goes.
  for (HookList& list : stages_) {
    std::vector<Hook> hooks = std::move(list.hooks);
    std::vector<Hook> pending = std::move(list.pending);
    list.hooks.clear();
    list.pending.clear();
  }
  // 5. The registrations, newest first.
  session_.Close();
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no Engine: construct one first");
  return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

void Engine::DontDestroyOnLoad(SceneObject& root) {
  if (root.scene_ == persistent_.get()) return;
  if (root.parent_) root.SetParent(nullptr, true);
  if (!root.scene_) return;
  auto owned = root.Detach();
  persistent_->roots_.push_back(std::move(owned));
  root.SetSceneRecursive(persistent_.get());
}

bool Engine::LoadScene(const std::string& name) {
  if (!sceneLoader_) {
    Log::Error("Cannot load scene '" + name + "': no scene loader is installed");
    return false;
  }
  // Build every object first, detached and without lifecycle, so that a failed load leaves the old
  // scene running; then the old scene goes (with its callbacks) and the new objects are adopted in order.
  std::vector<std::unique_ptr<SceneObject>> roots;
  bool ok = false;
  try {
    ok = sceneLoader_(name, roots);
  } catch (const std::exception& e) {
    Log::Error("Cannot load scene '" + name + "': " + e.what());
  }
  if (!ok) return false;
  active_->Clear();
  ProcessDestroyQueue();
  active_ = std::make_unique<Scene>(*this, name);
  for (auto& r : roots) active_->roots_.push_back(std::move(r));
  for (int i = 0; i < active_->rootCount(); ++i) active_->GetRoot(i).SetSceneRecursive(active_.get());
  std::vector<Ref<SceneObject>> adopted;
  for (int i = 0; i < active_->rootCount(); ++i) adopted.emplace_back(&active_->GetRoot(i));
  for (auto& r : adopted)
    if (SceneObject* o = r.Get()) o->RefreshActivation();
  return true;
}

void Engine::Destroy(Object& object) {
  if (RefusedAsTransform(object)) return;
  if (auto* o = dynamic_cast<SceneObject*>(&object)) {
    if (o->destroyRequested_ || o->destroying_) return;
    o->destroyRequested_ = true;
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (c->destroyRequested_) return;
    c->destroyRequested_ = true;
  }
  Current().destroyQueue_.emplace_back(&object);
}

void Engine::DestroyNow(Object& object) {
  if (auto* o = dynamic_cast<SceneObject*>(&object)) {
    if (o->destroying_ && !o->destroyRequested_ && !o->scene_ && !o->parent_) return;
    Ref<SceneObject> self(o);
    o->RunDestroyCallbacks();
    if (!self) return;  // a callback destroyed it already
    if (o->parent_ || o->scene_) {
      auto owned = o->Detach();
      owned.reset();
    }
    return;
  }
  auto* c = dynamic_cast<Component*>(&object);
  if (!c || !c->owner_) return;
  if (RefusedAsTransform(*c)) return;
  SceneObject& owner = *c->owner_;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    // Its callbacks may destroy it or its object at once: then there is nothing left to remove.
    Ref<SceneObject> ownerAlive(&owner);
    Ref<Behaviour> alive(b);
    c->destroyRequested_ = true;
    owner.SyncLifecycle(*b);
    if (!ownerAlive || !alive) return;
    if (b->created_ && !b->destroyed_) {
      b->destroyed_ = true;
      detail::InvokeHandler(*b, Handler::OnDestroy);
      if (!ownerAlive || !alive) return;
    }
  }
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
  if (it != list.end()) {
    SceneObject::StructureChanged();
    if (c->isBehaviour_) owner.RemoveBehaviour(static_cast<const Behaviour&>(*c));
    list.erase(it);
  }
}

void Engine::ProcessDestroyQueue() {
  // Destruction callbacks may queue more: drain until empty.
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : queue)
      if (Object* o = ref.Get()) DestroyNow(*o);
  }
}

void Engine::Step() {
  // 1. Time.
  if (simulated_) simulated_->Advance(options_.simulatedStep);
  double now = clock_->Now();
  double unscaled = std::max(0.0, now - lastReal_);
  lastReal_ = now;
  detail::TimeState& t = Time::s_;
  t.frameCount += 1;
  t.unscaledDeltaTime = static_cast<float>(unscaled);
  t.deltaTime = std::min(static_cast<float>(unscaled), t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += unscaled;
  t.realtime = now;
  RunHooks(FrameStage::PlatformEvents);

  // 2. Pointer events.
  RunHooks(FrameStage::Input);

  // 3. Update.
  RunStarts();
  RunBehaviours(updates_, Handler::OnUpdate);
  RunHooks(FrameStage::Update);

  // 4. Physics steps.
  const float frameDelta = t.deltaTime;
  fixedAccumulator_ += frameDelta;
  const double fixed = t.fixedDeltaTime;
  while (fixed > 0.0 && fixedAccumulator_ + 1e-9 >= fixed) {
    fixedAccumulator_ -= fixed;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    t.fixedTime += fixed;
    RunBehaviours(fixedUpdates_, Handler::OnFixedUpdate);
    RunHooks(FrameStage::FixedUpdate);
    RunHooks(FrameStage::Physics);
    t.inFixedStep = false;
  }
  t.deltaTime = frameDelta;

  // 5. Animation.
  RunHooks(FrameStage::Animation);

  // 6. After-update.
  RunBehaviours(lateUpdates_, Handler::OnLateUpdate);
  RunHooks(FrameStage::LateUpdate);

  // 7. Rendering.
  RunHooks(FrameStage::Render);

  // 8. End of frame.
  RunHooks(FrameStage::EndOfFrame);
  ProcessDestroyQueue();
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !stopRequested(); ++i) Step();
}

void Engine::RunFor(double seconds) {
  double end = clock_->Now() + seconds - 1e-9;
  while (clock_->Now() < end && !stopRequested()) Step();
}

Engine::HookId Engine::AddHook(FrameStage stage, int order, std::function<void()> fn) {
  HookList& list = stages_[static_cast<int>(stage)];
  HookId id = nextHook_++;
  Hook hook{id, order, std::move(fn)};
  if (list.iterating) {
    list.pending.push_back(std::move(hook));
  } else {
    auto pos = std::upper_bound(list.hooks.begin(), list.hooks.end(), order,
                                [](int o, const Hook& h) { return o < h.order; });
    list.hooks.insert(pos, std::move(hook));
  }
  return id;
}

void Engine::RemoveHook(HookId id) {
  for (HookList& list : stages_) {
    for (auto& h : list.hooks) {
      if (h.id != id) continue;
      if (list.iterating) {
        h.fn = nullptr;
        list.holes = true;
      } else {
        list.hooks.erase(std::find_if(list.hooks.begin(), list.hooks.end(), [&](const Hook& x) { return x.id == id; }));
      }
      return;
    }
    auto it = std::find_if(list.pending.begin(), list.pending.end(), [&](const Hook& x) { return x.id == id; });
    if (it != list.pending.end()) {
      list.pending.erase(it);
      return;
    }
  }
}

void Engine::MergePending(HookList& list) {
  if (list.holes) {
    list.hooks.erase(std::remove_if(list.hooks.begin(), list.hooks.end(), [](const Hook& h) { return !h.fn; }),
                     list.hooks.end());
    list.holes = false;
  }
  for (auto& h : list.pending) {
    auto pos = std::upper_bound(list.hooks.begin(), list.hooks.end(), h.order,
                                [](int o, const Hook& x) { return o < x.order; });
    list.hooks.insert(pos, std::move(h));
  }
  list.pending.clear();
}

void Engine::RunHooks(FrameStage stage) {
  HookList& list = stages_[static_cast<int>(stage)];
  if (list.iterating) return;  // re-entrant Step() from inside a hook: never nest a stage
  {
    // Cleared on every way out: a flag left set would stop this stage for good.
    struct Iterating {
      bool& flag;
      explicit Iterating(bool& f) : flag(f) { flag = true; }
      ~Iterating() { flag = false; }
      Iterating(const Iterating&) = delete;
      Iterating& operator=(const Iterating&) = delete;
    } iterating(list.iterating);
    for (std::size_t i = 0; i < list.hooks.size(); ++i) {
      // Copy: the hook may remove itself (which clears the stored function) while it runs.
      if (!list.hooks[i].fn) continue;
      auto fn = list.hooks[i].fn;
      try {
        fn();
      } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a frame hook: ") + e.what());
      } catch (...) {
        Log::Error("Unknown exception in a frame hook");
      }
    }
  }
  MergePending(list);
}

void Engine::RunStarts() {
  starts_.iterating++;
  const std::size_t n = starts_.items.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = starts_.items[i];
    if (!b) continue;
    RemoveFrom(starts_, b->startSlot_);
    b->started_ = true;
    Ref<Behaviour> alive(b);
    detail::InvokeHandler(*b, Handler::OnStart);
    // Still there and enabled after its start: join the per-frame lists.
    if (alive && b->enabledState_) OnBehaviourEnabled(*b);
  }
  starts_.iterating--;
  Compact(starts_, &Behaviour::startSlot_);
}

void Engine::RunBehaviours(BehaviourList& list, Handler handler) {
  list.iterating++;
  const std::size_t n = list.items.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Behaviour* b = list.items[i]) detail::InvokeHandler(*b, handler);
  list.iterating--;
  Compact(updates_, &Behaviour::updateSlot_);
  Compact(fixedUpdates_, &Behaviour::fixedSlot_);
  Compact(lateUpdates_, &Behaviour::lateSlot_);
}

void Engine::OnBehaviourEnabled(Behaviour& b) {
  if (!b.started_) {
    if (b.startSlot_ < 0) AddTo(starts_, b, &Behaviour::startSlot_);
    return;
  }
  const std::uint32_t mask = b.handlers_;
  if (HasHandler(mask, Handler::OnUpdate) && b.updateSlot_ < 0) AddTo(updates_, b, &Behaviour::updateSlot_);
  if (HasHandler(mask, Handler::OnFixedUpdate) && b.fixedSlot_ < 0) AddTo(fixedUpdates_, b, &Behaviour::fixedSlot_);
  if (HasHandler(mask, Handler::OnLateUpdate) && b.lateSlot_ < 0) AddTo(lateUpdates_, b, &Behaviour::lateSlot_);
}

void Engine::OnBehaviourDisabled(Behaviour& b) {
  RemoveFrom(starts_, b.startSlot_);
  RemoveFrom(updates_, b.updateSlot_);
  RemoveFrom(fixedUpdates_, b.fixedSlot_);
  RemoveFrom(lateUpdates_, b.lateSlot_);
}

void Engine::AddTo(BehaviourList& list, Behaviour& b, int Behaviour::* slot) {
  // Lists are compacted after each pass over them; churn between passes (many enables and disables in
  // one frame, or frames that never come) must not grow them without bound.
  if (list.holes > 64 && static_cast<std::size_t>(list.holes) * 2 > list.items.size()) Compact(list, slot);
  b.*slot = static_cast<int>(list.items.size());
  list.items.push_back(&b);
}

void Engine::RemoveFrom(BehaviourList& list, int& slot) {
  if (slot < 0) return;
  list.items[static_cast<std::size_t>(slot)] = nullptr;
  list.holes++;
  slot = -1;
}

void Engine::Compact(BehaviourList& list, int Behaviour::* slot) {
  if (list.iterating || list.holes == 0) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < list.items.size(); ++r) {
    Behaviour* b = list.items[r];
    if (!b) continue;
    b->*slot = static_cast<int>(w);
    list.items[w++] = b;
  }
  list.items.resize(w);
  list.holes = 0;
}

}  // namespace engine
