#pragma once
// The static UI facade: game code's way to the UI without holding the manager. The synchronous calls
// find the registered manager at once (one error line when there is none); the asynchronous ones wait
// for it to register first.

#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"

namespace corvane {

class UIM {
 public:
  static constexpr const char* NOT_INITIALIZED = "[MUI]: Action failed. UI Manager is not initialized yet.";

  template <class T>
  static T* ResolveUIEntity() {
    UIManager* manager = Found();
    return manager ? manager->ResolveUIEntity<T>() : nullptr;
  }

  template <class T>
  static engine::Task<T*> ResolveUIEntityAsync(float timeOut = UIManager::DEFAULT_TIMEOUT) {
    UIManager* manager = co_await Managers::ResolveAsync<UIManager>();
    if (!manager) co_return nullptr;
    co_return co_await manager->ResolveUIEntityAsync<T>(timeOut);
  }

  template <class T>
  static engine::Task<> OpenWindow() {
    UIManager* manager = co_await Managers::ResolveAsync<UIManager>();
    if (manager) co_await manager->OpenWindow<T>();
  }

  static void SetFadeColor(const engine::Color& newColor);
  static engine::Task<> Fade(float duration);
  static engine::Task<> FadeOut(float duration);

 private:
  // The registered manager, or null after logging the error.
  static UIManager* Found();
};

}  // namespace corvane
