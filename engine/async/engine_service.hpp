#pragma once
// One instance of a frame-driven service (task waits, timers, tweens, ...) per engine, made on first use.
//
// The service is owned by the engine hooks it installs (each holds a shared_ptr to it: several hooks,
// one owner, released in whatever order the engine drops them), so it lives exactly as long as the
// engine. Its destructor runs while the engine is being destroyed, after Engine::TryCurrent() has
// turned null; Get() is then null too and callers treat "no service" as "no frame loop".

#include <memory>

#include "engine/core/engine.hpp"

namespace engine::detail {

template <class Service>
class EngineService {
 public:
  // Null when there is no engine. Service must have Install(Engine&, const std::shared_ptr<Service>&).
  static Service* Get() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    if (instance_ && engine_ == engine) return instance_;
    auto service = std::make_shared<Service>();
    instance_ = service.get();
    engine_ = engine;
    service->Install(*engine, service);
    return instance_;
  }
  static Service* Existing() { return Engine::TryCurrent() == engine_ ? instance_ : nullptr; }
  // Called by the service's destructor.
  static void Forget(const Service* service) {
    if (instance_ == service) {
      instance_ = nullptr;
      engine_ = nullptr;
    }
  }

 private:
  static inline Service* instance_ = nullptr;
  static inline Engine* engine_ = nullptr;
};

}  // namespace engine::detail
