#pragma once
// A full screen. At most one is current; the manager keeps the opened ones on a stack. A window names
// the panels that accompany it by their templates: only their classes matter (the manager shows the
// registered instance of each class).

#include <vector>

#include "engine/content/template.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/type_key.hpp"
#include "framework/core/ui/ui_panel.hpp"

namespace corvane {

class UIWindow : public UIEntity {
  ENGINE_OBJECT(UIWindow, UIEntity)

 public:
  // The classes of the accompanying panels, in list order.
  const std::vector<const engine::TypeKey*>& AccompanyingPanels() const { return accompanyingClasses_; }
  // For windows built in code: the panel classes directly.
  void SetAccompanyingPanels(std::vector<const engine::TypeKey*> classes) { accompanyingClasses_ = std::move(classes); }

  engine::Task<> Open();
  engine::Task<> Close(bool withAnimation = true);

  void VisitFields(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  std::vector<engine::AssetRef<engine::Template>> _accompanyingPanels;
  std::vector<const engine::TypeKey*> accompanyingClasses_;
};

}  // namespace corvane
