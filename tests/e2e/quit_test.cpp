// How the game ends: a window close and the quit signals save, shut down in order and exit with 0, and
// the log says truthfully how far the game got; a quit writes no warnings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/platform/preference_store.hpp"
#include "engine/platform/window_events.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/main_menu_state.hpp"
#include "game/app_managers/m_game.hpp"
#include "tests/e2e/game_process.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

constexpr const char* kStartedUp = "Start sequence: music started, publisher SDK set up";
constexpr const char* kWindowOpen = "[info] Window: ";
constexpr const char* kSingletonGone = "[Singleton]";

// What a finished run must have left on disk: every saved key, and a store closed in order (SQLite folds
// its write-ahead log into the file and removes it when the last connection closes; a killed process
// leaves it behind).
void ExpectStoreSavedAndClosed(const std::filesystem::path& data) {
  const std::filesystem::path file = data / engine::PreferenceStore::kFileName;
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal")) << "the store was not closed";
  engine::PreferenceStore store(file);
  for (const char* key : {"SoundEnabled", "VibrationEnabled", "Level", "Money", "TutorialCompleted", "GamesPlayed",
                          "RoundsPlayed", "WinsInARow", "LosesInARow"})
    EXPECT_TRUE(store.HasKey(key)) << key << " missing from the saved store";
}

struct SignalCase {
  const char* name;
  int signo;
  bool window;  // on SDL's offscreen driver: the windowed game (real clock, frame cap), nothing shown
  // The log line after which the signal comes; kStartedUp, or the window's first line, which comes
  // before the content loads.
  const char* after;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class QuitSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignalTest, QuitsLikeAWindowClose) {
  const SignalCase& c = GetParam();
  ScratchDir dir(std::string("signal-") + c.name);
  const std::filesystem::path data = dir.path() / "data", log = dir.path() / "log.txt";
  std::vector<std::string> args = {"--data-dir", data.string(), "--log-file", log.string(), "--seed", "7"};
  GameProcess::Environment env = {{"SDL_AUDIODRIVER", "dummy"}};
  if (c.window) {
    env.push_back({"SDL_VIDEODRIVER", "offscreen"});
    env.push_back({"DISPLAY", ":corvane-test"});
  } else {
    // Long enough that only the signal ends it.
    args.insert(args.end(), {"--headless", "--seconds", "100000"});
  }
  GameProcess game(args, env);
  ASSERT_TRUE(game.WaitForLog(log, c.after, 120.0)) << ReadFile(log);
  game.Signal(c.signo);
  const std::optional<int> status = game.WaitForExit(120.0);
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  const std::string text = ReadFile(log);
  EXPECT_EQ(LinesWith(text, std::string("Quit requested (") + (c.signo == SIGTERM ? "SIGTERM" : "SIGINT") + ").").size(),
            1u)
      << text;
  // One last line, and a true one: a signal while loading may still see the start-up through, within the
  // frame it lands in, or end before it.
  const std::vector<std::string> ran = LinesWith(text, "] Ran ");
  ASSERT_EQ(ran.size(), 1u) << text;
  const std::string end = ran[0].substr(ran[0].find("; ") + 2);
  if (std::string(c.after) == kStartedUp) {
    EXPECT_EQ(end, "start-up complete.");
  } else {
    EXPECT_TRUE(end == "start-up complete." || end == "quit while loading, before start-up completed.") << end;
  }
  EXPECT_TRUE(LinesWith(text, kSingletonGone).empty()) << text;
  EXPECT_TRUE(LinesWith(text, "[warning]").empty()) << text;
  EXPECT_TRUE(LinesWith(text, "[error]").empty()) << text;
  ExpectStoreSavedAndClosed(data);
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitSignalTest,
                         ::testing::Values(SignalCase{"TermHeadless", SIGTERM, false, kStartedUp},
                                           SignalCase{"IntHeadless", SIGINT, false, kStartedUp},
                                           SignalCase{"TermWindow", SIGTERM, true, kStartedUp},
                                           SignalCase{"IntWindow", SIGINT, true, kStartedUp},
                                           SignalCase{"TermWindowWhileLoading", SIGTERM, true, kWindowOpen}),
                         [](const auto& info) { return std::string(info.param.name); });

// A quit request (what a window close makes) at different points of the run: the frame finishes, the
// run ends, and the game goes quietly, saying how far it got.
TEST(Quit, AQuitRequestAtAnyPointEndsTheRunQuietlyAndTruthfully) {
  struct Row {
    const char* when;
    int frame;          // the frame whose platform events bring the request (0: before the first frame)
    bool playRound;     // a round launched from the main menu first (at frame 100)
    const char* end;    // the last line, after "Ran N frames (T s); "
  };
  const Row rows[] = {
      // Only the loading screen exists; nothing is saved yet.
      {"before the first frame", 0, false, "quit while loading, before start-up completed."},
      // The loading screen loads the game scene in this frame, after the request; its start sequence, due
      // to start on the next frame, never runs.
      {"in the frame that loads the game scene", 1, false, "quit while loading, before start-up completed."},
      // The start sequence runs through AppInitialized within this frame.
      {"in the frame that starts the game up", 2, false, "start-up complete."},
      // The main window is open; the screen fade is still lifting.
      {"while the fade lifts", 10, false, "start-up complete."},
      {"at the main menu", 90, false, "start-up complete."},
      {"during a round", 200, true, "start-up complete."},
  };
  engine::Log::SetConsoleEnabled(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    ScratchDir data("quit");
    engine::LogCapture log;
    {
      GameApp app(HeadlessOptions(data.path()));
      engine::Engine& engine = app.engine();
      bool roundStarted = false;
      engine::Disposable onRound;
      if (row.frame == 0) engine::WindowEvents::RequestQuit(engine, "window closed");
      engine.AddHook(engine::FrameStage::PlatformEvents, -1, [&] {
        const int frame = engine::Time::frameCount();
        if (row.playRound && frame == 100) {
          ASSERT_TRUE(AtMainMenu());
          MGame* game = corvane::Managers::Resolve<MGame>();
          ASSERT_NE(game, nullptr);
          onRound = game->OnRoundStarted.Subscribe([&roundStarted] { roundStarted = true; });
          game->LaunchRound().Forget();
        }
        if (frame == row.frame) engine::WindowEvents::RequestQuit(engine, "window closed");
      });
      engine.RunFor(20.0);
      EXPECT_EQ(engine::Time::frameCount(), row.frame) << "the run went on after the quit request";
      EXPECT_EQ(roundStarted, row.playRound);
      EXPECT_EQ(app.ReportEnd(), 0);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Quit requested (window closed)."));
    std::vector<std::string> ran;
    for (const std::string& line : log.Lines(engine::LogLevel::Info))
      if (line.rfind("Ran ", 0) == 0) ran.push_back(line);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].substr(ran[0].find("; ") + 2), row.end) << ran[0];
    EXPECT_TRUE(log.Lines(engine::LogLevel::Warning).empty()) << log.Lines(engine::LogLevel::Warning).front();
    EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
    if (row.frame > 0) ExpectStoreSavedAndClosed(data.path());
  }
}

}  // namespace
}  // namespace game::e2e
