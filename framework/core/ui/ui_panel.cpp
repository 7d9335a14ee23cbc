/*
 * Forwards to the manager with the panel itself; without a manager the caller gets a completed
 * task and can await it regardless.
 */
#include "framework/core/ui/ui_panel.hpp"

#include "framework/core/ui/ui_manager.hpp"

namespace corvane {

engine::Task<> UIPanel::Display() {
  if (!HasManager("Display")) return engine::Task<>::Completed();
  return uiManager()->DisplayPanel(*this);
}

engine::Task<> UIPanel::Hide(bool withAnimation) {
  if (!HasManager("Hide")) return engine::Task<>::Completed();
  return uiManager()->HidePanel(*this, withAnimation);
}

}  // namespace corvane
