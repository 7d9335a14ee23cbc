/*
 * Brings edited difficulty settings back into their allowed ranges, in place and without reporting
 * it.
 */
#include "game/configs/dynamic_difficulty_config.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

void DynamicDifficultyConfig::Validate() {
  constexpr int kMax = std::numeric_limits<int>::max();
  // Drops the fraction towards zero: 2.9 becomes 2 and -1.5 becomes -1. The order of x and y stays
  // as entered.
  MinMaxDifficulties.x = std::trunc(MinMaxDifficulties.x);
  MinMaxDifficulties.y = std::trunc(MinMaxDifficulties.y);
  MatchesCoundStartAfter = std::clamp(MatchesCoundStartAfter, 0, kMax);
  WinsInARowToIncreaseDifficulty = std::clamp(WinsInARowToIncreaseDifficulty, 1, kMax);
  LosesInARowToDecreaseDifficulty = std::clamp(LosesInARowToDecreaseDifficulty, 1, kMax);
}

}  // namespace game
