#pragma once

namespace game {

// The player sees the main menu: start-up complete, the main window current, the screen fade lifted.
// For whole-game tests, benchmarks and tools that wait for the game to be ready.
bool AtMainMenu();

}  // namespace game
