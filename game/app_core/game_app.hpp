#pragma once
// The assembled game: the engine, a window (on screen, or offscreen for screenshots) or none, the
// platform services, the content, and the loading scene that starts everything. The executable and the
// whole-game tests build one. Destroying it raises the quit event (a save), stops the auto-save, ends
// the scene objects while every service they may call is still installed, then takes down the renderer,
// the platform services and the window, saves once more, and removes the preference store and the log
// file; the asset database goes last.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.hpp"

namespace engine {
class AssetDatabase;
class FileLogSink;
class PreferenceAutoSave;
class PreferenceStore;
class RenderPipeline;
class UiRenderer;
class Window;
}  // namespace engine

namespace game {

struct GameOptions {
  // No window and the simulated clock (each frame 1/60 s of real and game time, as fast as possible).
  bool headless = true;
  // The simulated clock in a window too (recordings and replays): each frame is 1/60 s of game time
  // however long it took to show.
  bool simulatedClock = false;
  // Headless runs make an offscreen GL context only when they must draw (screenshots).
  bool offscreenRendering = false;
  int width = 540;
  int height = 960;
  // Empty: the source tree's content/.
  std::filesystem::path contentDir;
  // Where the preference store lives; empty: the per-user preference path; "memory": nothing kept.
  std::string dataDir;
  std::optional<std::uint64_t> seed;
  std::string logFile;
  // The run's connectivity probe (engine::AppSettings::SetNetworkProbe): "" leaves the monitor its own
  // address, "off" sends nothing. Applied as the engine starts, before anything can probe.
  std::string networkProbe;
  // The enemies' debug view starts shown (the --debug-ai flag).
  bool showEnemyDebugView = false;
  // Starting scene (the loading screen, which loads the game scene).
  std::string firstScene = "Loading";
  // Called once the preference store is in place, before anything reads it (a recording notes the
  // saved progress the run starts from, a replay puts the recorded one in).
  std::function<void(engine::PreferenceStore&)> preparePreferences;
};

class GameApp {
 public:
  static constexpr const char* kOrganisation = "Corvane";
  static constexpr const char* kApplication = "Corvane";

  // Throws std::runtime_error with a clear reason when the game cannot start (no GL context for a
  // window, a content folder that does not exist, a first scene that does not load).
  explicit GameApp(const GameOptions& options);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::AssetDatabase& assets() { return *assets_; }
  const GameOptions& options() const { return options_; }

  // Draws the current frame (offscreen when headless) and writes it as PNG; false when it cannot.
  bool Screenshot(const std::string& path);
  // Writes the preference store now (also done on focus loss, going to background and quit).
  void SaveProgress();

  // Why the game could not start (the content error on the loading screen); empty when nothing failed.
  std::string StartFailure() const;
  // Logs the run's last line, "Ran N frames (T s); " and how it ended, and returns the exit status:
  // 0 when the game started, or when the player quit while it was still loading; 1 when it could not
  // start, or a timed run ended before start-up completed.
  int ReportEnd() const;

 private:
  GameOptions options_;
  std::shared_ptr<engine::FileLogSink> fileLog_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::RenderPipeline> pipeline_;
  std::unique_ptr<engine::UiRenderer> ui_;
  std::unique_ptr<engine::AssetDatabase> assets_;
  std::unique_ptr<engine::PreferenceAutoSave> autoSave_;
  std::uint64_t windowEvents_ = 0;
};

}  // namespace game
