#pragma once
// "Level N" (counted from 1) while shown, following the saved level.

#include "engine/core/ref.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/ui/ui_panel.hpp"

namespace game {

class UIPLevelIndicator final : public corvane::UIWindowDependentPanel {
  ENGINE_OBJECT(UIPLevelIndicator, corvane::UIWindowDependentPanel)

 public:
  static std::string LevelText(int level);

  void OnShowBegin() override;
  void VisitFields(engine::FieldVisitor& v) override {
    corvane::UIWindowDependentPanel::VisitFields(v);
    v.Field("_currentLevelText", _currentLevelText);
  }

 private:
  engine::Ref<engine::Text> _currentLevelText;
};

}  // namespace game
