#pragma once
// Whole-game helpers: the real content, headless, on the simulated clock, with a data folder of its own.

#include <filesystem>
#include <functional>
#include <string>

#include "game/app_core/game_app.hpp"
#include "game/app_core/main_menu_state.hpp"

namespace engine {
class Text;
}

namespace game::e2e {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag);
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

GameOptions HeadlessOptions(const std::filesystem::path& dataDir);

// Steps frames until `done` holds or `seconds` of simulated time pass; true when it held.
bool RunUntil(GameApp& app, const std::function<bool()>& done, double seconds);

// The loading screen's text (null once the loading screen is gone), and whether it shows that the game
// cannot start.
engine::Text* LoadingText(GameApp& app);
bool ShowsFailure(GameApp& app);

}  // namespace game::e2e
