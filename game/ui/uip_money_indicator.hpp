/*
 * Declares a panel that starts following the saved money each time it begins to show and writes it
 * into one text.
 */
#pragma once
// "N$" while shown, following the saved money.

#include <string>

#include "engine/core/ref.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/ui/ui_panel.hpp"

namespace game {

class UIPMoneyIndicator final : public corvane::UIWindowDependentPanel {
  ENGINE_OBJECT(UIPMoneyIndicator, corvane::UIWindowDependentPanel)

 public:
  // Static, so it can be passed as a plain function and used without a panel.
  static std::string MoneyText(int money);

  void OnShowBegin() override;
  void VisitFields(engine::FieldVisitor& v) override {
    corvane::UIWindowDependentPanel::VisitFields(v);
    v.Field("_currentMoneyText", _currentMoneyText);
  }

 private:
  engine::Ref<engine::Text> _currentMoneyText;
};

}  // namespace game
