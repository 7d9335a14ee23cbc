#pragma once
// MData: the saved progress and the player's settings, each value bound to its key of the preference
// store. The key names, their stored forms (bools as 1/0, ints as integers) and their defaults are a
// persisted format: a new build must read what an older one wrote.

#include "engine/async/task.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/modules/data/data_manager.hpp"

namespace game {

class MData final : public corvane::DataManager<MData> {
  ENGINE_OBJECT(MData, corvane::DataManager<MData>)

 public:
  engine::ObservableValue<bool> SoundEnabled;
  engine::ObservableValue<bool> VibrationEnabled;
  // Levels won so far; selects the level to build.
  engine::ObservableValue<int> Level;
  engine::ObservableValue<int> Money;
  engine::ObservableValue<bool> TutorialCompleted;
  engine::ObservableValue<int> GamesPlayed;
  // Kept by dynamic difficulty.
  engine::ObservableValue<int> RoundsPlayed;
  engine::ObservableValue<int> WinsInARow;
  engine::ObservableValue<int> LosesInARow;

 protected:
  engine::Task<> ManagerInitialization() override;
};

}  // namespace game
