#pragma once
// DynamicDifficultyConfig: when rounds start to count towards streaks, and how long a streak must be
// to count as reaching its threshold.

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"

namespace game {

class DynamicDifficultyConfig final : public engine::Asset {
  ENGINE_OBJECT(DynamicDifficultyConfig, engine::Asset)

 public:
  // Lowest (x) and highest (y) difficulty; nothing reads them yet.
  engine::Vec2 MinMaxDifficulties{0.f};
  // Rounds at the very start of the game (all time, RoundsPlayed) whose results count no streak.
  int MatchesCoundStartAfter = 0;
  int WinsInARowToIncreaseDifficulty = 1;
  int LosesInARowToDecreaseDifficulty = 1;

  // Editing aid: whole-number difficulties, no negative warm-up, streak lengths of at least one.
  void Validate();

  void VisitFields(engine::FieldVisitor& v) override {
    Asset::VisitFields(v);
    v.Field("MinMaxDifficulties", MinMaxDifficulties);
    v.Field("MatchesCoundStartAfter", MatchesCoundStartAfter);
    v.Field("WinsInARowToIncreaseDifficulty", WinsInARowToIncreaseDifficulty);
    v.Field("LosesInARowToDecreaseDifficulty", LosesInARowToDecreaseDifficulty);
  }
};

}  // namespace game
