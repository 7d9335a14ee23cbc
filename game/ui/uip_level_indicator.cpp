/*
 * Formats the saved level and keeps the text following it from each showing on.
 */
#include "game/ui/uip_level_indicator.hpp"

#include <string>

#include "game/ui/follow_saved_value.hpp"

namespace game {

std::string UIPLevelIndicator::LevelText(int level) {
  // Saved levels count from 0: 0 reads "Level 1".
  return "Level " + std::to_string(level + 1);
}

void UIPLevelIndicator::OnShowBegin() {
  FollowSavedValue(
      engine::Ref<corvane::UIPanel>(this), _currentLevelText,
      [](MData& d) -> engine::ObservableValue<int>& { return d.Level; }, &LevelText)
      .Forget();
}

}  // namespace game
