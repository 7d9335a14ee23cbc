#pragma once
// One instance of a platform service behind its interface for the engine run, installed at start-up
// (the app: the real one; tests: a fake) and ended with the run (a registration with its Session). Until
// something is installed, a `Default` serves: never a real device, so headless runs and tests can not
// reach one by accident. Both calls need an engine (std::logic_error without one, as Engine::Current()).

#include <memory>

#include "engine/core/engine.hpp"

namespace engine {

template <class Interface, class Default>
class ServiceSlot {
 public:
  static Interface& Get() {
    Session& session = Engine::Current().session();
    if (Interface* installed = session.Find<Interface>()) return *installed;
    return *Put(session, std::make_unique<Default>());
  }
  // Installs `service` (null: a fresh default) and returns the previous one.
  static std::unique_ptr<Interface> Set(std::unique_ptr<Interface> service) {
    if (!service) service = std::make_unique<Default>();
    return Engine::Current().session().Replace<Interface>(std::move(service));
  }

 private:
  static Interface* Put(Session& session, std::unique_ptr<Interface> service) {
    Interface* raw = service.get();
    session.Replace<Interface>(std::move(service));
    return raw;
  }
};

}  // namespace engine
