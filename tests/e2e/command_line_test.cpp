// The executable's handling of places it is given: flag values that name no place, and files that
// cannot be written. Runs the real program (built beside this test program) headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/game_process.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

namespace fs = std::filesystem;

fs::path Game() { return CORVANE_GAME_BINARY; }

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(Game())) << "the game is not built at " << Game(); }
  ScratchDir scratch{"command-line"};
};

// An empty folder or file name is refused like any other bad value, before anything runs: it used to
// mean a default place (--data-dir '' the per-user folder) without a word.
TEST_F(CommandLine, EmptyPlaceValuesAreRefused) {
  for (const char* flag : {"--data-dir", "--content", "--log-file", "--screenshot", "--record", "--replay"}) {
    SCOPED_TRACE(flag);
    const ProgramRun r = RunProgram({"--headless", "--frames", "1", flag, ""}, scratch.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, std::string("corvane-game: bad value for ") + flag + ": ''\n");
    EXPECT_EQ(r.out, "");
  }
}

// A full disk (every write refused, the open allowed) is a failed run, not a report of success.
TEST_F(CommandLine, AScreenshotOrLogThatCannotBeWrittenFailsTheRun) {
  const std::string data = (scratch.path() / "data").string();
  {
    const ProgramRun r = RunProgram(
        {"--headless", "--seconds", "1", "--data-dir", data, "--screenshot", "/dev/full"}, scratch.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.find("Screenshot: /dev/full"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("[error] Screenshot: cannot write /dev/full: No space left on device\n"),
              std::string::npos)
        << r.err;
  }
  {
    const ProgramRun r = RunProgram(
        {"--headless", "--seconds", "1", "--data-dir", data, "--log-file", "/dev/full"}, scratch.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        r.err.find("[error] Log file /dev/full cannot be written (No space left on device); nothing more is "
                   "written to it\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(
        r.err.find("corvane-game: the log file '/dev/full' could not be written: No space left on device\n"),
        std::string::npos)
        << r.err;
  }
  // The same run with places that take the files succeeds, and the files are complete.
  const fs::path shot = scratch.path() / "shot.png", log = scratch.path() / "log.txt";
  const ProgramRun r = RunProgram({"--headless", "--seconds", "1", "--data-dir", data, "--screenshot",
                                   shot.string(), "--log-file", log.string()},
                                  scratch.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Screenshot: " + shot.string()), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");
  const std::string logText = ReadFile(log);
  EXPECT_NE(logText.find("[info] Screenshot: " + shot.string() + "\n"), std::string::npos) << logText;
}

}  // namespace
}  // namespace game::e2e
