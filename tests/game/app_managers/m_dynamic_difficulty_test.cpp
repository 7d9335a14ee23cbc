/*
 * Checks how MDynamicDifficulty turns round results into the counters kept in MData. MGame raises
 * OnRoundFinished with won or lost; the manager then raises RoundsPlayed and, once enough rounds
 * have been played, extends one streak and clears the other, resetting a streak that reaches its
 * threshold. Several tests raise the event directly after Difficulty() has built the managers,
 * while one plays a real round to check the order against the level advance. The rest cover a
 * missing config, set-up interrupted by disabling, and validation of the config values.
 */
#include "game/app_managers/m_dynamic_difficulty.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;

class MDynamicDifficultyTest : public ServicesTest {
 protected:
  // Builds the managers it depends on first, so set-up finds them registered and completes within
  // Make; the Resolve check confirms that. Seed the store before calling this, as MakeData reads
  // it.
  game::MDynamicDifficulty& Difficulty(int startAfter, int wins, int loses) {
    auto cfg = std::make_shared<game::DynamicDifficultyConfig>();
    cfg->MatchesCoundStartAfter = startAfter;
    cfg->WinsInARowToIncreaseDifficulty = wins;
    cfg->LosesInARowToDecreaseDifficulty = loses;
    MakeData();
    MakeConfig();
    MakeWorld();
    game_ = &Make<game::MGame>("MGame");
    auto& d = Make<game::MDynamicDifficulty>("MDynamicDifficulty", [&](auto& m) { m.SetConfig(cfg); });
    EXPECT_EQ(corvane::Managers::Resolve<game::MDynamicDifficulty>(), &d);
    return d;
  }
  game::MData& Data() { return Registered<game::MData>(); }
  game::MWorld& world() { return Registered<game::MWorld>(); }
  struct Counters {
    int rounds, wins, loses;
    friend bool operator==(const Counters&, const Counters&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Counters& c) {
      return o << "(" << c.rounds << ", " << c.wins << ", " << c.loses << ")";
    }
  };
  Counters Now() { return {Data().RoundsPlayed.Value(), Data().WinsInARow.Value(), Data().LosesInARow.Value()}; }

  game::MGame* game_ = nullptr;
};

// With a start after 2, rounds 1 and 2 raise the round count alone. Round 3 begins the win streak,
// the loss in round 5 clears it, and the third win in a row in round 8 reaches the threshold, so
// the streak returns to 0.
TEST_F(MDynamicDifficultyTest, WorkedExample) {
  Difficulty(2, 3, 3);
  // W, W, W, W, L, W, W, W on a fresh store: (RoundsPlayed, WinsInARow, LosesInARow) after each.
  const std::vector<std::pair<bool, Counters>> rounds = {
      {true, {1, 0, 0}},  {true, {2, 0, 0}},  {true, {3, 1, 0}},  {true, {4, 2, 0}},
      {false, {5, 0, 1}}, {true, {6, 1, 0}},  {true, {7, 2, 0}},  {true, {8, 0, 0}}};
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    game_->OnRoundFinished.Execute(rounds[i].first);
    EXPECT_EQ(Now(), rounds[i].second) << "round " << i + 1;
  }
  // Each assignment reached the store at once.
  EXPECT_EQ(store().GetInt("RoundsPlayed"), std::optional(8));
  EXPECT_EQ(store().GetInt("WinsInARow"), std::optional(0));
}

TEST_F(MDynamicDifficultyTest, ThresholdsOfOneLeaveBothStreaksAtZeroAfterEveryCountedRound) {
  // A streak of one already meets the threshold, so it is reset within the round that began it.
  Difficulty(0, 1, 1);
  int round = 0;
  for (bool won : {true, false, false, true, true, false}) {
    game_->OnRoundFinished.Execute(won);
    EXPECT_EQ(Now(), (Counters{++round, 0, 0}));
  }
}

TEST_F(MDynamicDifficultyTest, AnOutcomeEndsTheOtherStreakBelowItsThreshold) {
  Difficulty(0, 5, 5);
  for (bool won : {true, true}) game_->OnRoundFinished.Execute(won);
  EXPECT_EQ(Now(), (Counters{2, 2, 0}));
  game_->OnRoundFinished.Execute(false);
  EXPECT_EQ(Now(), (Counters{3, 0, 1}));
  game_->OnRoundFinished.Execute(false);
  EXPECT_EQ(Now(), (Counters{4, 0, 2}));
  game_->OnRoundFinished.Execute(true);
  EXPECT_EQ(Now(), (Counters{5, 1, 0}));
}

TEST_F(MDynamicDifficultyTest, CountsOnFromWhatEarlierRunsStored) {
  store().SetInt("RoundsPlayed", 10);
  store().SetInt("WinsInARow", 2);
  // Round 11 is past the start of 3, so the win counts: 2 + 1 = 3 meets the threshold and the
  // streak goes back to 0.
  Difficulty(3, 3, 2);
  game_->OnRoundFinished.Execute(true);
  EXPECT_EQ(Now(), (Counters{11, 0, 0})) << "the stored streak of two reached three";
}

TEST_F(MDynamicDifficultyTest, AWonRoundIsCountedBeforeTheLevelAdvances) {
  Difficulty(0, 3, 3);
  int levelSeen = -1;
  auto sub = Data().RoundsPlayed.Subscribe([&](int) { levelSeen = Data().Level.Value(); });
  // Reporting the level as built in the menu skips the screen fade, which this test has no UI
  // manager for; the level is therefore loaded by hand first.
  game_->SetRoundScreens({[] { return true; }, {}, {}});
  world().LoadLevel().Result();
  game_->LaunchRound().Result();
  game_->WinConditionReached.Execute();
  engine().RunFor(0.6);
  EXPECT_EQ(Now(), (Counters{1, 1, 0}));
  EXPECT_EQ(levelSeen, 0);
  EXPECT_EQ(Data().Level.Value(), 1);
}

TEST_F(MDynamicDifficultyTest, WithoutItsConfigItNeverRegistersAndCountsNothing) {
  MakeData();
  MakeConfig();
  MakeWorld();
  game::MGame& g = Make<game::MGame>("MGame");
  Make<game::MDynamicDifficulty>("MDynamicDifficulty");
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"[DynamicDifficultyManager]: Difficulty config is not stated"});
  EXPECT_EQ(corvane::Managers::Resolve<game::MDynamicDifficulty>(), nullptr);
  g.OnRoundFinished.Execute(true);
  EXPECT_EQ(Registered<game::MData>().RoundsPlayed.Value(), 0);
}

// Switched off (and perhaps on again) while its set-up waits for saved progress: the set-up that was
// left behind subscribes nothing, so a round counts once, or not at all while it is off.
TEST_F(MDynamicDifficultyTest, ASetUpLeftBehindByADisableCountsNothing) {
  for (const bool enableAgain : {true, false}) {
    auto cfg = std::make_shared<game::DynamicDifficultyConfig>();
    // MData does not exist yet, so this set-up is left waiting when the next line disables the
    // manager.
    auto& d = Make<game::MDynamicDifficulty>("MDynamicDifficulty", [&](auto& m) { m.SetConfig(cfg); });
    d.SetEnabled(false);
    if (enableAgain) d.SetEnabled(true);
    game::MData& data = MakeData();
    MakeConfig();
    MakeWorld();
    game::MGame& g = Make<game::MGame>("MGame");
    // The first pass leaves a round in the store, so the second measures growth, not the total.
    const int before = data.RoundsPlayed.Value();
    g.OnRoundFinished.Execute(true);
    EXPECT_EQ(data.RoundsPlayed.Value() - before, enableAgain ? 1 : 0) << enableAgain;
    for (engine::SceneObject* o : {&d.gameObject(), &data.gameObject(), &g.gameObject()}) engine::Engine::DestroyNow(*o);
    engine::Engine::DestroyNow(Registered<game::MConfig>().gameObject());
    engine::Engine::DestroyNow(Registered<game::MWorld>().gameObject());
  }
}

TEST(DynamicDifficultyConfigTest, ValidationTruncatesAndClamps) {
  game::DynamicDifficultyConfig c;
  c.MinMaxDifficulties = {1.9f, -2.7f};
  c.MatchesCoundStartAfter = -4;
  c.WinsInARowToIncreaseDifficulty = 0;
  c.LosesInARowToDecreaseDifficulty = -3;
  // Truncation goes towards zero: 1.9 gives 1 and -2.7 gives -2, not -3. The start count is held
  // at 0 or more and both thresholds at 1 or more.
  c.Validate();
  EXPECT_EQ(c.MinMaxDifficulties, engine::Vec2(1.f, -2.f));
  EXPECT_EQ(c.MatchesCoundStartAfter, 0);
  EXPECT_EQ(c.WinsInARowToIncreaseDifficulty, 1);
  EXPECT_EQ(c.LosesInARowToDecreaseDifficulty, 1);
  c.WinsInARowToIncreaseDifficulty = 7;
  c.Validate();
  EXPECT_EQ(c.WinsInARowToIncreaseDifficulty, 7);
}

}  // namespace
}  // namespace gametest
