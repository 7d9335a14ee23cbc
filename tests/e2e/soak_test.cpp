// A short soak on the shipped content: the bot plays ten rounds, every third one played to be lost
// (the lost level is played again), and each round of a level starts with as many scene objects and
// components as its other rounds. The counts are real ones: an object the test leaves behind each round
// shows up as a difference. The long run (tools/soak, 1000 rounds under asan) judges the same way.
#include "game/autoplay/soak.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/input.hpp"
#include "game/autoplay/autoplay.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

constexpr int ROUNDS = 10;
// Game seconds the ten rounds may take, menus included.
constexpr double TIME_LIMIT = 1200.0;

class SoakRun : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    engine::Input::Reset();
  }
  void TearDown() override { engine::Input::Reset(); }

  SoakOptions Options() const {
    SoakOptions o;
    o.rounds = ROUNDS;
    o.loseEvery = 3;
    // The first defeat (round 3) makes what a defeat shows, kept for good: counts are judged after it.
    o.warmUpRounds = 3;
    // The first alarm (round 3) fills the guards' bullet pool, kept for good: judged from round 4 on.
    o.warmUpRounds = 3;
    o.everyLevel = false;  // ten rounds reach the seventh or so of twelve
    // Ten rounds are too few for the allocator to settle: memory is the long run's to judge.
    o.maxRssGrowthKbPerRound = 1e12;
    return o;
  }
  engine::LogCapture log_;
};

TEST_F(SoakRun, EachLevelsRoundsStartWithTheSameCountsWinsAndLossesAlike) {
  ScratchDir data("soak");
  GameApp app(HeadlessOptions(data.path()));
  Autoplay bot(app.engine());
  Soak soak(app.engine(), bot, Options());
  ASSERT_TRUE(RunUntil(app, [&] { return soak.done(); }, TIME_LIMIT)) << bot.Summary();

  const auto& rounds = soak.rounds();
  ASSERT_EQ(rounds.size(), static_cast<std::size_t>(ROUNDS));
  std::map<std::string, int> plays;
  int losses = 0;
  for (const SoakRound& r : rounds) {
    SCOPED_TRACE("round " + std::to_string(r.number) + " on " + r.level);
    EXPECT_EQ(r.number, &r - rounds.data() + 1);
    EXPECT_EQ(r.victory, bot.rounds()[static_cast<std::size_t>(r.number - 1)].victory);
    EXPECT_GT(r.rssKb, 10000);
    EXPECT_GT(r.objects, 100);
    EXPECT_GT(r.components, r.objects);  // a transform each, and more
    ++plays[r.level];
    losses += !r.victory;
  }
  EXPECT_GE(losses, 2) << bot.Summary();
  int replayed = 0;
  for (const auto& [level, n] : plays) replayed += n > 1;
  EXPECT_GE(replayed, 2) << "each lost level is played again";
  const SoakVerdict verdict = soak.Verdict();
  EXPECT_TRUE(verdict.passed) << verdict.reason;
  int lines = 0;
  for (const std::string& line : log_.Lines(engine::LogLevel::Info)) lines += line.rfind("Soak: round ", 0) == 0;
  EXPECT_EQ(lines, ROUNDS);
  EXPECT_TRUE(app.engine().stopRequested()) << "the soak asks the engine to stop after its last round";
}

// What the counts see: one object left behind at each round end (kept in the persistent scene, as a
// leak would be) makes a replayed level start with more, which fails the verdict.
TEST_F(SoakRun, AnObjectLeftBehindEachRoundFailsTheVerdict) {
  ScratchDir data("soak-leak");
  GameApp app(HeadlessOptions(data.path()));
  Autoplay bot(app.engine());
  SoakOptions o = Options();
  o.rounds = 5;
  o.loseEvery = 2;
  o.warmUpRounds = 2;
  o.warmUpRounds = 2;
  Soak soak(app.engine(), bot, o);
  std::size_t seen = 0;
  ASSERT_TRUE(RunUntil(
      app,
      [&] {
        if (soak.rounds().size() > seen) {
          ++seen;
          app.engine().DontDestroyOnLoad(app.engine().CreateObject("Left behind"));
        }
        return soak.done();
      },
      TIME_LIMIT));
  const SoakVerdict verdict = soak.Verdict();
  EXPECT_FALSE(verdict.passed);
  EXPECT_NE(verdict.reason.find(" scene objects and "), std::string::npos) << verdict.reason;
}

}  // namespace
}  // namespace game::e2e
