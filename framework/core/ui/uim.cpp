/*
 * Forwards static calls to the registered UIManager: a fade colour set while none is registered is
 * dropped after the logged error, whereas both fades suspend until one resolves and do nothing if
 * that yields null.
 */
#include "framework/core/ui/uim.hpp"

#include "engine/core/log.hpp"

namespace corvane {

UIManager* UIM::Found() {
  UIManager* manager = Managers::Resolve<UIManager>();
  if (!manager) engine::Log::Error(NOT_INITIALIZED);
  return manager;
}

void UIM::SetFadeColor(const engine::Color& newColor) {
  if (UIManager* manager = Found()) manager->SetFadeColor(newColor);
}

engine::Task<> UIM::Fade(float duration) {
  UIManager* manager = co_await Managers::ResolveAsync<UIManager>();
  if (manager) co_await manager->Fade(duration);
}

engine::Task<> UIM::FadeOut(float duration) {
  UIManager* manager = co_await Managers::ResolveAsync<UIManager>();
  if (manager) co_await manager->FadeOut(duration);
}

}  // namespace corvane
