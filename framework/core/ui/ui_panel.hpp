#pragma once
// An overlay shown and hidden on its own. Its kind (the marker subclasses) decides its group in the UI
// hierarchy and whether window changes hide it.

#include "framework/core/ui/ui_entity.hpp"

namespace corvane {

class UIPanel : public UIEntity {
  ENGINE_OBJECT(UIPanel, UIEntity)

 public:
  engine::Task<> Display();
  engine::Task<> Hide(bool withAnimation = true);
};

// Hidden when a window opens that does not list it, and when the last window closes.
class UIWindowDependentPanel : public UIPanel {
  ENGINE_OBJECT(UIWindowDependentPanel, UIPanel)
};

// Never touched by window changes.
class UISelfDependentPanel : public UIPanel {
  ENGINE_OBJECT(UISelfDependentPanel, UIPanel)
};

// Never touched by window changes; drawn over every other entity.
class UIPopUpPanel : public UIPanel {
  ENGINE_OBJECT(UIPopUpPanel, UIPanel)
};

}  // namespace corvane
