/*
 * Reduces the configured panel templates to their classes when the window is created, and forwards
 * opening and closing to the manager, with a completed task as the answer when there is none.
 */
#include "framework/core/ui/ui_window.hpp"

#include "framework/core/ui/ui_manager.hpp"
#include "framework/core/ui/ui_template.hpp"

namespace corvane {

void UIWindow::VisitFields(engine::FieldVisitor& v) {
  UIEntity::VisitFields(v);
  v.Field("_accompanyingPanels", _accompanyingPanels);
}

void UIWindow::OnCreate() {
  UIEntity::OnCreate();
  // Leaves classes given through SetAccompanyingPanels in place; clearing before this check would
  // lose them for windows without templates.
  if (_accompanyingPanels.empty()) return;
  accompanyingClasses_.clear();
  for (const auto& tmpl : _accompanyingPanels) {
    const engine::TypeKey* type = tmpl ? UIEntityClassOf(*tmpl) : nullptr;
    if (type && type->IsA(engine::TypeKeyOf<UIPanel>()))
      accompanyingClasses_.push_back(type);
    else
      LogError("An accompanying panel entry carries no UIPanel and is left out.");
  }
}

engine::Task<> UIWindow::Open() {
  if (!HasManager("Open")) return engine::Task<>::Completed();
  return uiManager()->OpenWindow(*this);
}

engine::Task<> UIWindow::Close(bool withAnimation) {
  if (!HasManager("Close")) return engine::Task<>::Completed();
  return uiManager()->CloseWindow(*this, withAnimation);
}

}  // namespace corvane
