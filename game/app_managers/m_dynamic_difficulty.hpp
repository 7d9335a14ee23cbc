#pragma once
// MDynamicDifficulty follows the player's results: after every round it counts the round and keeps the
// current win or loss streak in the saved progress; a streak that reaches its configured length starts
// both streaks again from zero. The difficulty itself has no value yet: IncreaseDifficulty and
// DecreaseDifficulty are where a change of difficulty will go.

#include "engine/async/task.hpp"
#include "engine/core/asset.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/configs/dynamic_difficulty_config.hpp"

namespace game {

class MData;
class MGame;

class MDynamicDifficulty final : public corvane::Manager<MDynamicDifficulty> {
  ENGINE_OBJECT(MDynamicDifficulty, corvane::Manager<MDynamicDifficulty>)

 public:
  // For every outcome of MGame::OnRoundFinished.
  void AdjustDifficulty(bool roundWon);
  void IncreaseDifficulty() {}
  void DecreaseDifficulty() {}

  DynamicDifficultyConfig* config() const { return difConfig_.get(); }
  void SetConfig(engine::AssetRef<DynamicDifficultyConfig> c) { difConfig_ = std::move(c); }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;

 private:
  engine::AssetRef<DynamicDifficultyConfig> difConfig_;
  MData* data_ = nullptr;
  MGame* game_ = nullptr;
};

}  // namespace game
