/*
 * Formats the saved money and keeps the text following it from each showing on.
 */
#include "game/ui/uip_money_indicator.hpp"

#include "game/ui/follow_saved_value.hpp"

namespace game {

std::string UIPMoneyIndicator::MoneyText(int money) {
  // No digit grouping: 1500 reads "1500$".
  return std::to_string(money) + "$";
}

void UIPMoneyIndicator::OnShowBegin() {
  FollowSavedValue(
      engine::Ref<corvane::UIPanel>(this), _currentMoneyText,
      [](MData& d) -> engine::ObservableValue<int>& { return d.Money; }, &MoneyText)
      .Forget();
}

}  // namespace game
