#pragma once
// The engine: scenes, the frame loop and the per-frame hooks the services attach to. One engine exists at
// a time (Engine::Current()); tests and the app build one, then step it a frame at a time.
//
// Each Step() runs, in order:
//   1. time; PlatformEvents hooks (quit, resize, focus, background)
//   2. Input hooks (UI pointer events, gesture commands)
//   3. OnStart of what is new, OnUpdate of enabled behaviours, then Update hooks
//      (streams, resumed tasks, timers, tweens, routines: see hook_order)
//   4. zero or more physics steps of fixedDeltaTime: OnFixedUpdate, FixedUpdate hooks, Physics hooks
//   5. Animation hooks (animation, inverse kinematics)
//   6. OnLateUpdate, LateUpdate hooks
//   7. Render hooks
//   8. EndOfFrame hooks, then deferred destruction

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_stage.hpp"
#include "engine/core/hook_order.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/session.hpp"
#include "engine/core/time.hpp"

namespace engine {

struct EngineOptions {
  // Simulated clock: each frame advances real and game time by simulatedStep (headless, tests).
  bool simulatedClock = true;
  double simulatedStep = 1.0 / 60.0;
};

class Engine {
 public:
  using HookId = std::uint64_t;
  // Builds the named scene's root objects, detached (no lifecycle yet); false when it cannot.
  using SceneLoader =
      std::function<bool(const std::string& name, std::vector<std::unique_ptr<SceneObject>>& roots)>;

  // Throws std::logic_error while another engine exists (the one running is left untouched).
  explicit Engine(EngineOptions options = {});
  // Tears the run down in the order Session documents.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that exists; throws std::logic_error when there is none.
  static Engine& Current();
  static Engine* TryCurrent();

  // Everything that lives for this run and ends with it: the engine's services, the platform services
  // installed for the run, the framework's per-run registries.
  Session& session() { return session_; }

  // Scenes.
  Scene& activeScene() const { return *active_; }
  Scene& persistentScene() const { return *persistent_; }
  SceneObject& CreateObject(std::string name = "GameObject") { return active_->CreateObject(std::move(name)); }
  // Moves a root object to the persistent scene, where scene loads leave it alone.
  void DontDestroyOnLoad(SceneObject& root);
  void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
  // Replaces the active scene: its objects are destroyed (with callbacks), the named scene is built and
  // its lifecycle runs; OnStart follows on the next frame. False (old scene kept) if it cannot load.
  bool LoadScene(const std::string& name);

  // Deferred to the end of the frame (SceneObject or Component). A transform goes only with its
  // object: destroying one alone is refused (logged, nothing happens).
  static void Destroy(Object& object);
  // At once, with callbacks. Never inside a walk over the same hierarchy. Refuses a transform as Destroy.
  static void DestroyNow(Object& object);

  // The frame loop.
  void Step();
  void RunFrames(int frames);
  // Steps until at least `seconds` of real time (simulated or not) have passed.
  void RunFor(double seconds);

  // Ending a run. RunFrames, RunFor and the app's own loop stop before the next frame once either is asked.
  //
  // RequestStop: the quit request a window close or a quit signal makes. The current frame finishes as
  // usual, and the owner then shuts down in order: objects go with their callbacks while the registries
  // they unregister from still answer, so a quit is as quiet as the end of a timed run.
  void RequestStop() { stopRequested_ = true; }
  // The application is quitting now: besides stopping the loop, whatever reads quitRequested() treats
  // the application as gone from this call on (the framework's scene singletons refuse access).
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool stopRequested() const { return stopRequested_ || quitRequested_; }

  // Hooks run at their stage in ascending order, then in order of addition. Adding or removing hooks
  // from inside a hook is safe; a hook added during its own stage first runs at the next occurrence.
  HookId AddHook(FrameStage stage, int order, std::function<void()> fn);
  void RemoveHook(HookId id);

  SimulatedClock* simulatedClock() const { return simulated_; }
  double simulatedStep() const { return options_.simulatedStep; }
  void SetSimulatedStep(double seconds) { options_.simulatedStep = seconds; }
  const Clock& clock() const { return *clock_; }

 private:
  friend class SceneObject;
  friend class Behaviour;

  struct Hook {
    HookId id;
    int order;
    std::function<void()> fn;
  };
  struct HookList {
    std::vector<Hook> hooks;
    std::vector<Hook> pending;
    bool iterating = false;
    bool holes = false;
  };
  struct BehaviourList {
    std::vector<Behaviour*> items;
    int holes = 0;
    int iterating = 0;
  };

  void RunHooks(FrameStage stage);
  void MergePending(HookList& list);
  void RunStarts();
  void RunBehaviours(BehaviourList& list, Handler handler);
  void ProcessDestroyQueue();

  // Called by SceneObject as behaviours enter and leave the enabled state.
  void OnBehaviourEnabled(Behaviour& b);
  void OnBehaviourDisabled(Behaviour& b);
  void AddTo(BehaviourList& list, Behaviour& b, int Behaviour::* slot);
  void RemoveFrom(BehaviourList& list, int& slot);
  void Compact(BehaviourList& list, int Behaviour::* slot);

  // Declared first, so that it is the last member to go; ~Engine closes it explicitly after the hooks.
  Session session_;
  EngineOptions options_;
  std::unique_ptr<Clock> clock_;
  SimulatedClock* simulated_ = nullptr;
  double lastReal_ = 0.0;
  double fixedAccumulator_ = 0.0;
  bool quitRequested_ = false;
  bool stopRequested_ = false;

  HookId nextHook_ = 1;
  HookList stages_[kFrameStageCount];

  BehaviourList starts_, updates_, fixedUpdates_, lateUpdates_;

  std::vector<Ref<Object>> destroyQueue_;
  SceneLoader sceneLoader_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
};

namespace detail {
// Runs one lifecycle handler, logging (not propagating) what it throws.
void InvokeHandler(Behaviour& b, Handler h);
// Called by a behaviour as it dies: handlers of it still running must not touch it any more.
void ForgetInvocations(const Behaviour& b) noexcept;
// Logs the exception being handled as thrown by handler h of a `type` behaviour on `context` (null when
// the handler destroyed it). Call it from a catch block only.
void LogHandlerException(const TypeKey& type, Handler h, const Object* context);
// The behaviours of `o` whose class implements `h`, in component order, into `out` (cleared first).
void CollectHandlers(const SceneObject& o, Handler h, std::vector<Ref<Behaviour>>& out);

// Delivers a handler that carries arguments (OnTriggerEnter, OnAnimatorIK) to the behaviours of `o`:
// those whose class implements it are taken first (into `targets`, a buffer the caller keeps), then
// call(behaviour) runs for each still alive, active and enabled, in component order. A call may destroy or
// disable any of them; what it throws is logged as InvokeHandler logs it.
template <class F>
void InvokeEventHandler(SceneObject& o, Handler h, std::vector<Ref<Behaviour>>& targets, F&& call) {
  CollectHandlers(o, h, targets);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Behaviour* b = targets[i].Get();
    if (!b || !b->isActiveAndEnabled()) continue;
    const TypeKey& type = b->GetType();
    try {
      call(*b);
    } catch (...) {
      Behaviour* alive = targets[i].Get();
      LogHandlerException(type, h, alive ? &alive->gameObject() : nullptr);
    }
  }
}
}  // namespace detail

}  // namespace engine
