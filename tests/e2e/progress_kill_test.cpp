#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/reactive/disposable.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

// The child: starts the game, plays a round to a victory, reports the saved level through the pipe the
// moment it changes, then keeps running until it is killed.
[[noreturn]] void PlayAndWin(const std::filesystem::path& data, int reportFd) {
  engine::Log::SetConsoleEnabled(false);
  GameApp app(HeadlessOptions(data));
  if (!RunUntil(app, AtMainMenu, 10.0)) ::_exit(3);
  MGame* game = corvane::Managers::Resolve<MGame>();
  MData* saved = corvane::Managers::Resolve<MData>();
  if (!game || !saved) ::_exit(4);
  engine::Disposable report = saved->Level.Subscribe([reportFd](const int& level) {
    char byte = static_cast<char>(level);
    if (::write(reportFd, &byte, 1) != 1) ::_exit(5);
  });
  game->LaunchRound().Forget();
  RunUntil(app, [] { return false; }, 2.0);
  // Every enemy down.
  game->WinConditionReached.Execute();
  for (;;) app.engine().Step();
}

TEST(Progress, AKillRightAfterAWonRoundKeepsTheLevelAdvanced) {
  ScratchDir data("kill");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    PlayAndWin(data.path(), fds[1]);
  }
  ::close(fds[1]);
  // The first report is the level at start (0), the second the advance after the victory.
  char levels[2] = {-1, -1};
  ssize_t got = 0;
  while (got < 2) {
    ssize_t n = ::read(fds[0], levels + got, static_cast<std::size_t>(2 - got));
    if (n <= 0) break;
    got += n;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fds[0]);
  ASSERT_EQ(got, 2) << "the child ended before the level advanced (exit status " << status << ")";
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[1], 1);
  ASSERT_TRUE(WIFSIGNALED(status));

  // Restart on the same data: the next level is the one to play.
  engine::Log::SetConsoleEnabled(false);
  GameApp app(HeadlessOptions(data.path()));
  ASSERT_TRUE(RunUntil(app, AtMainMenu, 10.0));
  MData* saved = corvane::Managers::Resolve<MData>();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Level.Value(), 1);
}

}  // namespace
}  // namespace game::e2e
