#pragma once
// The UI manager's window stack: a history of opening. Every open pushes, even a window already on the
// stack; only a close pops, and only the window on top. At most one window is current: the one opened
// last, until it is hidden. The stack and the current window change at once at their steps, so a call
// made while an animation runs sees them.
//
// Where calls overlap, one window stays on screen: an opening that waited for the current window's hide
// also hides a window that another call opened meanwhile, and of two closes of a window stacked twice,
// the one that ends last shows what is below.

#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/ui/ui_entity_registry.hpp"
#include "framework/core/ui/ui_manager_log.hpp"
#include "framework/core/ui/ui_panel_set.hpp"
#include "framework/core/ui/ui_window.hpp"

namespace corvane {

class UIWindowStack {
 public:
  // `owner` holds this stack: a step that resumes after the owner was destroyed stops there. A window
  // change hides and shows panels through `panels`.
  UIWindowStack(engine::Object& owner, UIEntityRegistry& entities, UIPanelSet& panels, const UIManagerLog& log)
      : owner_(&owner), entities_(entities), panels_(panels), log_(log) {}

  // Bottom first.
  const std::vector<engine::Ref<UIWindow>>& Entries() const { return _windowsStack; }
  const engine::ReadOnlyObservableValue<engine::Ref<UIWindow>>& Current() const { return _currentWindow; }

  // The registered window of that class, waited for (real time) when it is not registered yet.
  engine::Task<> Open(const engine::TypeKey& windowType, bool withPreviousWindowCloseAnimation);
  // Hides the current window first, then pushes and shows this one with its accompanying panels.
  engine::Task<> Open(UIWindow& window, bool withPreviousWindowCloseAnimation);
  // Refused with a warning unless the window is on top. Pops it and shows the window below again, unless
  // that one is on screen already or still being closed; on an empty stack, hides the window-dependent
  // panels.
  engine::Task<> Close(UIWindow& window, bool withAnimation);
  engine::Task<> CloseCurrent(bool withAnimation);
  // Refused with a warning unless the window is on top; leaves the stack as it is.
  engine::Task<> Hide(UIWindow& window, bool withAnimation);

 private:
  engine::Task<> Show(UIWindow& window, bool push);
  bool OnTop(const UIWindow& window) const { return !_windowsStack.empty() && _windowsStack.back().Get() == &window; }
  bool Closing(const UIWindow& window) const;
  void EndClosing(const UIWindow& window);

  engine::Ref<engine::Object> owner_;
  UIEntityRegistry& entities_;
  UIPanelSet& panels_;
  const UIManagerLog& log_;
  std::vector<engine::Ref<UIWindow>> _windowsStack;
  engine::ObservableValue<engine::Ref<UIWindow>> _currentWindow;
  // One entry per close under way, from its start to the end of its hide.
  std::vector<engine::Ref<UIWindow>> _closing;
};

}  // namespace corvane
