#pragma once
// What an enemy is doing; ESEnemyControl owns the transitions. The values are spaced, which ENGINE_ENUM
// (consecutive values only) cannot declare, so the names are listed here by hand.

#include <string_view>

namespace game {

enum class EnemyState : int { None = 0, Patrol = 2, Alert = 5, Fire = 10, Confused = 15, Wait = 20 };

constexpr std::string_view EnemyStateName(EnemyState state) {
  switch (state) {
    case EnemyState::None: return "None";
    case EnemyState::Patrol: return "Patrol";
    case EnemyState::Alert: return "Alert";
    case EnemyState::Fire: return "Fire";
    case EnemyState::Confused: return "Confused";
    case EnemyState::Wait: return "Wait";
  }
  return "?";
}

}  // namespace game
