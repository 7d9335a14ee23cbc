#include "game/app_managers/m_data.hpp"

namespace game {

engine::Task<> MData::ManagerInitialization() {
  BindBoolRP(SoundEnabled, "SoundEnabled", true, false);
  BindBoolRP(VibrationEnabled, "VibrationEnabled", true, false);
  // A won level must survive a kill of the process right after the round: flushed on every change.
  BindIntRP(Level, "Level", 0, true);
  BindIntRP(Money, "Money", 0, false);
  BindBoolRP(TutorialCompleted, "TutorialCompleted", false, false);
  BindIntRP(GamesPlayed, "GamesPlayed", 0, false);
  BindIntRP(RoundsPlayed, "RoundsPlayed", 0, false);
  BindIntRP(WinsInARow, "WinsInARow", 0, false);
  BindIntRP(LosesInARow, "LosesInARow", 0, false);
  return engine::Task<>::Completed();
}

}  // namespace game
