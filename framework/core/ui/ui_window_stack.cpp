#include "framework/core/ui/ui_window_stack.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/scene_object.hpp"

namespace corvane {

engine::Task<> UIWindowStack::Open(const engine::TypeKey& windowType, bool withPrev) {
  UIEntity* entity = entities_.Resolve(windowType);
  engine::Ref<engine::Object> owner = owner_;
  if (!entity) entity = co_await entities_.ResolveAsync(windowType);
  if (!owner) co_return;
  if (auto* window = dynamic_cast<UIWindow*>(entity)) co_await Open(*window, withPrev);
}

engine::Task<> UIWindowStack::Open(UIWindow& window, bool withPrev) {
  // Animations may outlive the objects: every step after a wait checks that they still exist.
  engine::Ref<engine::Object> owner = owner_;
  engine::Ref<UIWindow> ref(&window);
  if (UIWindow* current = _currentWindow.Value().Get()) co_await Hide(*current, withPrev);
  if (!owner || !ref) co_return;
  // Opened again by another call while that hide waited, a window is current and on top once more: it
  // gives way too, so that one window stays on screen.
  if (UIWindow* again = _currentWindow.Value().Get(); again && again->showState().onScreen() && OnTop(*again)) {
    co_await Hide(*again, withPrev);
    if (!owner || !ref) co_return;
  }
  co_await Show(window, true);
}

engine::Task<> UIWindowStack::Show(UIWindow& window, bool push) {
  engine::Ref<engine::Object> owner = owner_;
  engine::Ref<UIWindow> ref(&window);
  const auto& accompanying = window.AccompanyingPanels();
  panels_.HideWindowDependent(accompanying);
  window.gameObject().SetActive(true);
  if (push) _windowsStack.push_back(ref);
  const std::uint64_t generation = window.BeginShow();
  _currentWindow = ref;
  for (const engine::TypeKey* type : std::vector<const engine::TypeKey*>(accompanying))
    panels_.Display(*type).Forget();
  co_await window.ShowAnimation();
  if (!owner || !ref) co_return;
  window.EndShow(generation);
}

engine::Task<> UIWindowStack::Hide(UIWindow& window, bool withAnimation) {
  if (!OnTop(window)) {
    log_.Warning("Couldn't hide " + std::string(window.GetType().Name()) + " window. It is not opened.");
    co_return;
  }
  engine::Ref<engine::Object> owner = owner_;
  engine::Ref<UIWindow> ref(&window);
  const std::uint64_t generation = window.BeginHide();
  if (withAnimation) co_await window.HideAnimation();
  if (!owner || !ref) co_return;
  // Shown again or hidden by another call while the animation ran: that call has the window now.
  if (!window.EndHide(generation)) co_return;
  // Another window may have been opened over it while it hid; that one stays current.
  if (_currentWindow.Value().Get() == &window) _currentWindow = engine::Ref<UIWindow>();
}

engine::Task<> UIWindowStack::Close(UIWindow& window, bool withAnimation) {
  if (!OnTop(window)) {
    log_.Warning("Couldn't close " + std::string(window.GetType().Name()) + " window. It is not opened.");
    co_return;
  }
  engine::Ref<engine::Object> owner = owner_;
  const std::size_t entry = _windowsStack.size() - 1;
  _closing.emplace_back(&window);
  co_await Hide(window, withAnimation);
  if (!owner) co_return;
  EndClosing(window);
  if (!OnTop(window)) {
    // A window opened over it while it hid is the one shown now: only this window's own entry goes.
    if (entry < _windowsStack.size() && _windowsStack[entry].Get() == &window)
      _windowsStack.erase(_windowsStack.begin() + static_cast<std::ptrdiff_t>(entry));
    co_return;
  }
  _windowsStack.pop_back();
  if (!_windowsStack.empty()) {
    // The window below is shown again unless another call has it in hand: opened again while this one
    // hid, it is on screen already (its opening pushed it once more); still being closed (a window
    // stacked twice and closed twice), the close that ends last shows what is below.
    UIWindow* top = _windowsStack.back().Get();
    if (top && top->showState().phase() == UIShowState::Phase::Hidden && !Closing(*top)) Show(*top, false).Forget();
  } else {
    panels_.HideWindowDependent();
  }
}

bool UIWindowStack::Closing(const UIWindow& window) const {
  return std::any_of(_closing.begin(), _closing.end(),
                     [&window](const engine::Ref<UIWindow>& w) { return w.Get() == &window; });
}

void UIWindowStack::EndClosing(const UIWindow& window) {
  auto it = std::find_if(_closing.begin(), _closing.end(),
                         [&window](const engine::Ref<UIWindow>& w) { return w.Get() == &window; });
  if (it != _closing.end()) _closing.erase(it);
  // Closes of windows destroyed while they hid end nowhere else.
  std::erase_if(_closing, [](const engine::Ref<UIWindow>& w) { return !w; });
}

engine::Task<> UIWindowStack::CloseCurrent(bool withAnimation) {
  if (_windowsStack.empty()) {
    log_.Warning("Nothing to close. There is no open window.");
    co_return;
  }
  if (UIWindow* top = _windowsStack.back().Get()) co_await Close(*top, withAnimation);
}

}  // namespace corvane
