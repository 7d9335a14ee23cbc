#pragma once
// What a round needs from the layers above it: the start-up's switch that says whether the level is
// built behind the main menu, and the game's two round windows. Whoever assembles the game wires them
// in here (tests wire recorders). Every hook is optional; an unwired one is reported when the round
// needs it.

#include <functional>

#include "engine/async/task.hpp"

namespace game {

struct RoundScreens {
  // True: the level is built behind the main menu, so launching a round builds none.
  std::function<bool()> levelBuiltInMenu;
  // Opens the gameplay window; the round goes on without waiting for it.
  std::function<engine::Task<>()> openGameplayWindow;
  // Finds the round-end window (waiting for it to exist) and opens it for the outcome.
  std::function<engine::Task<>(bool victory)> openRoundEndWindow;
};

}  // namespace game
