#pragma once
// The UI manager's shown panels, in the order they were shown; a panel is shown at most once at a time.
// The list changes at once when a show or hide begins, so a call made while an animation runs sees it.

#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "framework/core/ui/ui_entity_registry.hpp"
#include "framework/core/ui/ui_panel.hpp"

namespace corvane {

class UIPanelSet {
 public:
  // `owner` holds this set: a step that resumes after the owner was destroyed stops there.
  UIPanelSet(engine::Object& owner, UIEntityRegistry& entities) : owner_(&owner), entities_(entities) {}

  const std::vector<engine::Ref<UIPanel>>& Shown() const { return _showedPanels; }
  bool IsShown(const UIPanel& panel) const;

  // The registered panel of that class, waited for (real time) when it is not registered yet.
  engine::Task<> Display(const engine::TypeKey& panelType);
  // Nothing when the panel is shown already.
  engine::Task<> Display(UIPanel& panel);
  // Nothing when the panel is not shown.
  engine::Task<> Hide(UIPanel& panel, bool withAnimation);

  // Every shown panel, at once and without animation, the last shown first.
  void HideAll();
  // The shown window-dependent panels whose class `keep` does not list, as HideAll does.
  void HideWindowDependent(const std::vector<const engine::TypeKey*>& keep = {});

 private:
  void HideAtOnce(std::vector<engine::Ref<UIPanel>> panels);

  engine::Ref<engine::Object> owner_;
  UIEntityRegistry& entities_;
  std::vector<engine::Ref<UIPanel>> _showedPanels;
};

}  // namespace corvane
