// Content that cannot start: the loading screen shows the error (file and reason) in place of its
// animation, the window keeps its frame cap, and the run ends with status 1 when the player quits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/content_root.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/ui/text.hpp"
#include "game/app_core/app_core.hpp"
#include "tests/e2e/game_process.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

namespace fs = std::filesystem;

// The shipped content, copied to `dir` for breaking.
fs::path CopyContent(const fs::path& dir) {
  const fs::path content = dir / "content";
  fs::copy(engine::ContentRoot::DefaultDir(), content, fs::copy_options::recursive);
  return content;
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

void BreakJson(const fs::path& file) {
  std::string text = ReadFile(file);
  text.insert(text.find('{') + 1, ",,");
  Write(file, text);
}

struct Broken {
  const char* what;
  std::function<void(const fs::path& content)> breakIt;
  // The first error, as shown: file, then what is wrong.
  const char* shown;
  // The tail of the message: how many more errors the log holds, or nothing.
  const char* more;
};

TEST(StartFailure, TheLoadingScreenShowsWhyTheGameCannotStart) {
  const Broken rows[] = {
      {"a game scene that is not JSON", [](const fs::path& c) { BreakJson(c / "scenes/MainScene.scene.json"); },
       "scenes/MainScene.scene.json: malformed JSON at line 1, column 2: syntax error while parsing object key - "
       "unexpected ','; expected string literal",
       ""},
      {"no game scene", [](const fs::path& c) { fs::remove(c / "scenes/MainScene.scene.json"); },
       "scenes/MainScene.scene.json: missing file 'scenes/MainScene.scene.json'", ""},
      // Found while the scene's templates are built: the template that names the file is the one shown.
      {"a configuration asset missing", [](const fs::path& c) { fs::remove(c / "configs/core.asset.json"); },
       "prefabs/managers/m_config.prefab.json: /components/0/_coreConfig: missing file 'configs/core.asset.json'", ""},
      {"two broken files",
       [](const fs::path& c) {
         fs::remove(c / "configs/core.asset.json");
         BreakJson(c / "levels/yard.prefab.json");
       },
       "prefabs/managers/m_config.prefab.json: /components/0/_coreConfig: missing file 'configs/core.asset.json'",
       "\n\n(1 more error in the log)"},
  };
  engine::Log::SetConsoleEnabled(false);
  for (const Broken& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDir dir("broken");
    GameOptions options = HeadlessOptions(dir.path() / "data");
    options.contentDir = CopyContent(dir.path());
    row.breakIt(options.contentDir);
    engine::LogCapture log;
    GameApp app(options);
    ASSERT_TRUE(RunUntil(app, [&] { return ShowsFailure(app); }, 2.0)) << "the loading screen shows no error";
    const std::string expected = std::string("The game cannot start.\n\n") + row.shown + row.more;
    EXPECT_EQ(LoadingText(app)->text(), expected);
    EXPECT_EQ(app.StartFailure(), row.shown);
    // The animation has stopped: the message stays.
    RunUntil(app, [] { return false; }, 1.0);
    EXPECT_EQ(LoadingText(app)->text(), expected);
    EXPECT_FALSE(AppCore::AppInitialized().Value());
    // The error is in the log too, and the run's last line says why it ends with status 1.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, row.shown));
    EXPECT_EQ(app.ReportEnd(), 1);
    const std::string last = log.Lines(engine::LogLevel::Info).back();
    EXPECT_EQ(last.substr(last.find("; ") + 2), std::string("the game could not start: ") + row.shown);
  }
}

// In a window (SDL's offscreen driver stands in for a display: the same window, nothing shown): the frame
// cap holds from the first frame, not only once start-up sets it, and a close ends the run.
TEST(StartFailure, AWindowThatCannotStartKeepsItsFrameCapAndCloses) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Log::SetConsoleEnabled(false);
  ScratchDir dir("broken-window");
  GameOptions options = HeadlessOptions(dir.path() / "data");
  options.headless = false;
  options.contentDir = CopyContent(dir.path());
  BreakJson(options.contentDir / "scenes/MainScene.scene.json");
  GameApp app(options);
  ASSERT_NE(engine::Window::Current(), nullptr);
  ASSERT_FALSE(engine::Window::Current()->offscreen());
  ASSERT_TRUE(RunUntil(app, [&] { return ShowsFailure(app); }, 2.0));
  EXPECT_EQ(engine::Window::Current()->targetFrameRate(), AppCore::TARGET_FRAME_RATE);
  engine::WindowEvents::RequestQuit(app.engine(), "window closed");
  const int frames = engine::Time::frameCount();
  app.engine().RunFor(10.0);
  EXPECT_EQ(engine::Time::frameCount(), frames);
  EXPECT_EQ(app.ReportEnd(), 1);
}

}  // namespace
}  // namespace game::e2e
