/*
 * Gives each test its own data folder and headless options, then steps the game frame by frame
 * between checks of a condition.
 */
#include "tests/e2e/game_run.hpp"

#include <unistd.h>

#include <random>

#include "engine/core/scene_object.hpp"
#include "engine/ui/text.hpp"

namespace game::e2e {

ScratchDir::ScratchDir(const std::string& tag) {
  std::random_device rd;
  // The process id and random number keep runs with the same tag apart.
  path_ = std::filesystem::temp_directory_path() /
          ("corvane-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

GameOptions HeadlessOptions(const std::filesystem::path& dataDir) {
  GameOptions o;
  o.headless = true;
  o.dataDir = dataDir.string();
  o.seed = 7;
  return o;
}

bool RunUntil(GameApp& app, const std::function<bool()>& done, double seconds) {
  // Rounded down plus one: 1 second at a 0.25 step gives 5 frames, and 0 seconds still gives one.
  const int frames = static_cast<int>(seconds / app.engine().simulatedStep()) + 1;
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    app.engine().Step();
  }
  // The loop tests before stepping, so the last frame's effect is checked here.
  return done();
}

engine::Text* LoadingText(GameApp& app) {
  engine::SceneObject* label = app.engine().persistentScene().Find("LoadingScreen/Text");
  return label ? label->GetComponent<engine::Text>() : nullptr;
}

bool ShowsFailure(GameApp& app) {
  engine::Text* text = LoadingText(app);
  // Searching back from position 0 matches only a prefix.
  return text && text->text().rfind("The game cannot start.", 0) == 0;
}

}  // namespace game::e2e
