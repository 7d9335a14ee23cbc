#pragma once
// One instance of a frame-driven service (task waits, timers, tweens, ...) per engine run, made on first
// use.
//
// The service is shared by the engine hooks it installs (each holds a shared_ptr to it) and by a
// registration with the engine's Session, which ends last: the service goes as the session closes, after
// the hooks, while Engine::TryCurrent() is null; Get() is then null too and callers treat "no service"
// as "no frame loop".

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
    if (Service* existing = Existing()) return existing;
    auto service = std::make_shared<Service>();
    engine->session().Get<Registration>().service = service;
    service->Install(*engine, service);
    return service.get();
  }
  static Service* Existing() {
    Engine* engine = Engine::TryCurrent();
    Registration* r = engine ? engine->session().Find<Registration>() : nullptr;
    return r ? r->service.get() : nullptr;
  }

 private:
  struct Registration {
    std::shared_ptr<Service> service;  // shared with the hooks the service installs
  };
};

}  // namespace engine::detail
