#pragma once
// What a round shows and plays beyond the level: the screen fade, the windows of the game's screens and
// the haptics live above and beside the round flow, so whoever assembles the game wires them in here
// (tests wire recorders). Every hook is optional; an unwired one is reported when the round needs it.

#include <functional>

#include "engine/async/task.hpp"

namespace game {

struct RoundScreens {
  // The level is built behind the main menu, so launching a round builds none (the start-up switch).
  std::function<bool()> levelBuiltInMenu;
  // The full-screen fade: to the fade colour over the seconds given, and lifting it again.
  std::function<engine::Task<>(float seconds)> fade;
  std::function<engine::Task<>(float seconds)> fadeOut;
  // Opens the gameplay window; the round goes on without waiting for it.
  std::function<engine::Task<>()> openGameplayWindow;
  // The round's end felt in the hand: the win or the lose vibration.
  std::function<void(bool victory)> playRoundEndVibration;
  // Finds the round-end window (waiting for it to exist) and opens it for the outcome.
  std::function<engine::Task<>(bool victory)> openRoundEndWindow;
};

}  // namespace game
