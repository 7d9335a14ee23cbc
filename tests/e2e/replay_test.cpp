// --record and --replay through the real executable, headless: a bot's round (play pressed, rope shots
// from perch to perch) recorded and replayed to the same final state, hero position to the bit; what a
// replay says when it is given other content, another seed or other progress; recordings that are cut
// short, damaged or cannot be written.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/content_root.hpp"
#include "tests/e2e/game_process.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The lines of `text` that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : LinesWith(text, prefix))
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

class Replay : public ::testing::Test {
 protected:
  // One recorded bot run for every test of the suite: 20 seconds, seed 7, a fresh data folder.
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir("replay");
    recording_ = scratch_->path() / "bot.rec";
    recordedData_ = scratch_->path() / "recorded-data";
    const fs::path log = scratch_->path() / "record.log";
    recorded_ = new ProgramRun(RunProgram({"--headless", "--seconds", "20", "--seed", "7", "--data-dir",
                                           recordedData_.string(), "--record", recording_.string(), "--log-file",
                                           log.string()},
                                          scratch_->path()));
    recordLog_ = new std::string(ReadFile(log));
  }
  static void TearDownTestSuite() {
    delete recordLog_;
    delete recorded_;
    delete scratch_;
  }
  void SetUp() override {
    ASSERT_EQ(recorded_->exitCode, 0) << recorded_->err;
    ASSERT_EQ(LinesStartingWith(recorded_->out, "Final state: ").size(), 1u) << recorded_->out;
  }
  static std::string RecordedFinalState() { return LinesStartingWith(recorded_->out, "Final state: ").front(); }
  // A replay of `recording` with `extra` flags; its log in `log`.
  ProgramRun Play(const fs::path& recording, std::vector<std::string> extra, std::string* log = nullptr) {
    const fs::path logFile = scratch.path() / "replay.log";
    std::vector<std::string> args{"--headless", "--replay", recording.string(), "--log-file", logFile.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramRun r = RunProgram(args, scratch.path());
    if (log) *log = ReadFile(logFile);
    return r;
  }

  ScratchDir scratch{"replay-run"};
  static inline ScratchDir* scratch_ = nullptr;
  static inline fs::path recording_, recordedData_;
  static inline ProgramRun* recorded_ = nullptr;
  static inline std::string* recordLog_ = nullptr;
};

TEST_F(Replay, ARecordedBotRunReplaysToTheSameFinalState) {
  // The bot pressed play, then fired the rope from perch to perch: the recording holds its taps and
  // drags, and the final state counts the round and says where the hero ended.
  const std::string text = ReadFile(recording_);
  EXPECT_EQ(text.rfind("corvane-input-recording 1\nseed 7\ncontent ", 0), 0u) << text;
  EXPECT_FALSE(LinesWith(*recordLog_, "Autoplay: tap at").empty()) << *recordLog_;
  EXPECT_GE(LinesWith(*recordLog_, "Autoplay: rope shot at 'Perch").size(), 3u) << *recordLog_;
  EXPECT_FALSE(LinesWith(text, " down ").empty()) << text;
  EXPECT_GE(LinesWith(text, " move ").size(), 50u) << text;
  const std::string state = RecordedFinalState();
  EXPECT_NE(state.find(", rounds started 1,"), std::string::npos) << state;
  EXPECT_NE(state.find(", hero at ("), std::string::npos) << state;
  EXPECT_NE(state.find(") on 'Perch"), std::string::npos) << state;
  EXPECT_NE(state.find(", camera ("), std::string::npos) << state;
  // The end line holds what the run printed.
  EXPECT_NE(text.find("\nend 1200 " + RecordedFinalState() + "\n"), std::string::npos) << text;

  std::string log;
  const ProgramRun r = Play(recording_, {}, &log);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LinesStartingWith(r.out, "Final state: "), std::vector<std::string>{RecordedFinalState()}) << r.out;
  EXPECT_FALSE(LinesWith(log, "[info] Replay: the final state is the recorded one.").empty()) << log;
  // The bot does not play in a replay, and nothing differed from the recording's start.
  EXPECT_TRUE(LinesWith(log, "Autoplay").empty()) << log;
  EXPECT_TRUE(LinesWith(log, "[warning]").empty()) << log;
  EXPECT_TRUE(LinesWith(log, "[error]").empty()) << log;
}

TEST_F(Replay, TheReplayKeepsThePlayersSavedProgressOutOfIt) {
  // Where a run without --data-dir keeps its progress: here, under a home of the test's own.
  const fs::path home = scratch.path() / "home";
  const fs::path log = scratch.path() / "replay.log";
  GameProcess game({"--headless", "--replay", recording_.string(), "--log-file", log.string()},
                   {{"HOME", home.string()}, {"XDG_DATA_HOME", (home / "share").string()}});
  const std::optional<int> status = game.WaitForExit(120.0);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << ReadFile(log);
  EXPECT_FALSE(fs::exists(home / "share" / "Corvane")) << "the replay wrote the per-user progress";
  EXPECT_FALSE(LinesWith(ReadFile(log), "Replay: the final state is the recorded one.").empty()) << ReadFile(log);
}

TEST_F(Replay, AReplayThatEndsInAnotherStateFailsAndSaysBoth) {
  // The bot's taps taken out: the replay never presses play.
  std::string text;
  for (const std::string& line : LinesWith(ReadFile(recording_), ""))
    if (line.find(" down ") == std::string::npos && line.find(" up ") == std::string::npos) text += line + "\n";
  const fs::path edited = scratch.path() / "no-taps.rec";
  Write(edited, text);

  std::string log;
  const ProgramRun r = Play(edited, {}, &log);
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> replayed = LinesStartingWith(r.out, "Final state: ");
  ASSERT_EQ(replayed.size(), 1u) << r.out;
  EXPECT_NE(replayed[0].find(", rounds started 0,"), std::string::npos) << replayed[0];
  const std::string both = "recorded '" + RecordedFinalState() + "', replayed '" + replayed[0] + "'";
  EXPECT_NE(r.err.find("corvane-game: the replay of '" + edited.string() +
                       "' ended in another state than its recording: " + both + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(LinesWith(log, "[error] Replay: the final state is not the recorded one: " + both).size(), 1u) << log;
}

TEST_F(Replay, LongerDragsEndElsewhereAndAreCaught) {
  // Every drag of the bot a quarter longer sideways: the same round, the same taps, other aims (a drag
  // only shifted would turn the camera by the same deltas, and the aim assist snaps to the same perch).
  // The hero's position and the camera are in the final state for this: the round counts alone match.
  std::string text;
  int moved = 0;
  for (const std::string& line : LinesWith(ReadFile(recording_), "")) {
    const std::size_t at = line.find(" move ");
    if (at == std::string::npos) {
      text += line + "\n";
      continue;
    }
    std::istringstream fields(line.substr(at + 6));
    int id = 0;
    float x = 0, y = 0;
    ASSERT_TRUE(fields >> id >> x >> y) << line;
    text += line.substr(0, at) + " move " + std::to_string(id) + " " + std::to_string(x * 1.25f) + " " +
            std::to_string(y) + "\n";
    ++moved;
  }
  ASSERT_GE(moved, 50) << text;
  const fs::path edited = scratch.path() / "longer-drags.rec";
  Write(edited, text);

  const ProgramRun r = Play(edited, {});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const std::vector<std::string> replayed = LinesStartingWith(r.out, "Final state: ");
  ASSERT_EQ(replayed.size(), 1u) << r.out;
  EXPECT_NE(replayed[0], RecordedFinalState());
  EXPECT_NE(replayed[0].find(", rounds started 1,"), std::string::npos) << replayed[0];
}

// Each row: flags that make the replay start from something else than the recording did, and the
// warning that says so (the replay still runs; its final state decides its exit status).
TEST_F(Replay, WhatDiffersFromTheRecordingsStartIsWarned) {
  const fs::path content = scratch.path() / "content";
  fs::copy(engine::ContentRoot::DefaultDir(), content, fs::copy_options::recursive);
  // A file the game does not read: the same play, other content.
  std::ofstream(content / "README.md", std::ios::app) << "\nchanged\n";
  struct Case {
    const char* why;
    std::vector<std::string> flags;
    std::string warning;
  };
  const Case cases[] = {
      {"another seed", {"--seed", "8"}, "[warning] Replay: seed 8 given, the recording's is 7: the replay may end differently"},
      {"another size", {"--size", "600x900"},
       "[warning] Replay: size 600x900 given, the recording's is 540x960: the replay may end differently"},
      {"other content", {"--content", content.string()},
       "[warning] Replay: the content in '" + content.string() + "' (digest "},
      // The recorded run started from a fresh folder; it holds progress now.
      {"other saved progress", {"--data-dir", recordedData_.string()},
       "[warning] Replay: the saved progress in '" + recordedData_.string() +
           "' is not the one the recording started from ('GamesPlayed' is 0, the recording had no such key): the "
           "replay may end differently"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string log;
    const ProgramRun r = Play(recording_, c.flags, &log);
    EXPECT_NE(r.exitCode, -1) << r.err;
    EXPECT_EQ(LinesWith(log, c.warning).size(), 1u) << log;
  }
}

TEST_F(Replay, ACutShortRecordingPlaysToItsLastEventAndSaysItHasNothingToCompare) {
  std::string text = ReadFile(recording_);
  text.erase(text.rfind("end "));
  const fs::path cut = scratch.path() / "cut.rec";
  Write(cut, text);
  // The frame of the last event line.
  const std::vector<std::string> lines = LinesWith(text, "");
  const std::string last = lines.back();
  ASSERT_TRUE(!last.empty() && std::isdigit(static_cast<unsigned char>(last[0]))) << last;
  std::string lastFrame = last.substr(0, last.find(' '));
  if (lastFrame.back() == '+') lastFrame.pop_back();
  std::string log;
  const ProgramRun r = Play(cut, {}, &log);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LinesWith(log, "[warning] Replay: '" + cut.string() +
                               "' has no end line (the recording was cut short): it plays to its last event's frame " +
                               lastFrame + " and has no final state to compare")
                .size(),
            1u)
      << log;
  EXPECT_EQ(LinesWith(log, "[info] Ran " + lastFrame + " frames").size(), 1u) << log;
}

TEST_F(Replay, AnUnreadableOrDamagedRecordingIsRefusedWithOneLine) {
  const fs::path bad = scratch.path() / "bad.rec";
  Write(bad, "corvane-input-recording 1\nseed 7\nscreen 540 960 0 0 540 961\n");
  struct Case {
    fs::path file;
    std::string err;
  };
  const Case cases[] = {
      {bad, "corvane-game: " + bad.string() + ":3: expected a safe area inside the 540 x 960 screen\n"},
      {scratch.path() / "missing.rec",
       "corvane-game: cannot read the recording '" + (scratch.path() / "missing.rec").string() +
           "': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = RunProgram({"--headless", "--replay", c.file.string()}, scratch.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Replay, ARecordingThatCannotBeWrittenFailsTheRun) {
  const ProgramRun r = RunProgram({"--headless", "--seconds", "1", "--data-dir", "memory", "--record", "/dev/full"},
                                  scratch.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("corvane-game: the recording '/dev/full' could not be written: No space left on device\n"),
            std::string::npos)
      << r.err;
}

TEST_F(Replay, FlagsThatContradictARecordingOrAReplayAreRefused) {
  const std::string rec = recording_.string();
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--record", "x.rec", "--replay", rec}, "corvane-game: --record and --replay cannot be used together\n"},
      {{"--replay", rec, "--autoplay"}, "corvane-game: --replay and --autoplay cannot be used together\n"},
      {{"--replay", rec, "--demo", "render"}, "corvane-game: --record or --replay and --demo cannot be used together\n"},
  };
  for (const auto& [args, err] : cases) {
    std::vector<std::string> all{"--headless"};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun r = RunProgram(all, scratch.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, err);
  }
  const ProgramRun help = RunProgram({"--help"}, scratch.path());
  EXPECT_NE(help.out.find("  --record FILE "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("  --replay FILE "), std::string::npos) << help.out;
}

}  // namespace
}  // namespace game::e2e
