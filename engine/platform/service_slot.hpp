#pragma once
// One process-wide instance of a platform service behind its interface, installed at start-up (the app:
// the real one; tests: a fake). Until something is installed, a `Default` serves: never a real device,
// so headless runs and tests can not reach one by accident.

#include <memory>

namespace engine {

template <class Interface, class Default>
class ServiceSlot {
 public:
  static Interface& Get() {
    auto& s = Slot();
    if (!s) s = std::make_unique<Default>();
    return *s;
  }
  // Installs `service` (null: a fresh default) and returns the previous one.
  static std::unique_ptr<Interface> Set(std::unique_ptr<Interface> service) {
    auto previous = std::move(Slot());
    Slot() = service ? std::move(service) : std::make_unique<Default>();
    return previous;
  }

 private:
  static std::unique_ptr<Interface>& Slot() {
    static std::unique_ptr<Interface> slot;
    return slot;
  }
};

}  // namespace engine
