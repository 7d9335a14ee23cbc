#pragma once
// EngineService<T>: one T per engine, made on first use and destroyed with the engine (after its scenes,
// so components can still unregister from it while they are torn down). Adapters such as the physics
// world, the navigation crowd and the animator pass use it instead of the engine knowing them.
//
// T is constructed as T(Engine&) and may add hooks there. Its destructor runs while the engine is being
// torn down: it must not call back into the engine (no RemoveHook), since the hooks go with the engine.

#include <memory>
#include <stdexcept>

#include "engine/core/engine.hpp"

namespace engine {

template <class T>
class EngineService {
 public:
  // The current engine's instance; throws std::logic_error when there is no engine.
  static T& Get() {
    if (!instance_) {
      Engine* current = Engine::TryCurrent();
      if (!current) throw std::logic_error("no Engine: construct one before using its services");
      Engine& engine = *current;
      instance_ = std::make_unique<T>(engine);
      // The releaser lives in a hook of the engine: when the engine drops its hooks, the service goes.
      auto releaser = std::make_shared<Releaser>();
      engine.AddHook(FrameStage::EndOfFrame, hook_order::kStageEnd, [releaser] {});
    }
    return *instance_;
  }
  // Null when no instance was made for the current engine (nothing to unregister from).
  static T* TryGet() { return instance_.get(); }

 private:
  struct Releaser {
    Releaser() = default;
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser() { instance_.reset(); }
  };
  static inline std::unique_ptr<T> instance_;
};

}  // namespace engine
