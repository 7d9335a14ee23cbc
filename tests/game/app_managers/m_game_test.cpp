#include "game/app_managers/m_game.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;

// Records what the round shows, in order, with the game time of each step.
class MGameTest : public ServicesTest {
 protected:
  game::MGame& Game(bool levelBuiltInMenu) {
    MakeData();
    MakeConfig();
    world_ = &MakeWorld();
    game::MGame& g = Make<game::MGame>("MGame", [&](game::MGame& m) {
      game::RoundScreens screens;
      screens.levelBuiltInMenu = [levelBuiltInMenu] { return levelBuiltInMenu; };
      screens.fade = [this](float s) {
        Note("fade " + Seconds(s));
        return engine::Task<>::Completed();
      };
      screens.fadeOut = [this](float s) {
        Note("fadeOut " + Seconds(s));
        return engine::Task<>::Completed();
      };
      screens.openGameplayWindow = [this] {
        Note("gameplay window");
        return engine::Task<>::Completed();
      };
      screens.playRoundEndVibration = [this](bool v) { Note(v ? "vibrate RoundWin" : "vibrate RoundLose"); };
      screens.openRoundEndWindow = [this](bool v) {
        Note(std::string("round-end window ") + (v ? "victory" : "defeat") + " level " +
             std::to_string(Data().Level.Value()));
        return roundEndOpens_.GetTask();
      };
      m.SetRoundScreens(std::move(screens));
    });
    EXPECT_EQ(corvane::Managers::Resolve<game::MGame>(), &g);
    subs_.Add(g.OnRoundStarted.Subscribe([this] { Note("OnRoundStarted"); }));
    subs_.Add(g.OnRoundFinished.Subscribe([this](bool v) {
      Note(std::string("OnRoundFinished ") + (v ? "true" : "false") + " level " + std::to_string(Data().Level.Value()));
    }));
    subs_.Add(world_->LevelReloading.Subscribe([this] { Note("LevelReloading"); }));
    return g;
  }
  static std::string Seconds(float s) {
    std::string t = std::to_string(s);
    return t.substr(0, t.find('.') + 2);
  }
  void Note(const std::string& what) { steps_.push_back(what); }
  game::MData& Data() { return Registered<game::MData>(); }

  game::MWorld* world_ = nullptr;
  std::vector<std::string> steps_;
  engine::TaskCompletionSource<> roundEndOpens_;
  engine::SubscriptionBag subs_;
};

TEST_F(MGameTest, LaunchingRebuildsTheLevelBehindTheFadeWhenTheMenuShowsNone) {
  game::MGame& g = Game(false);
  engine::Task<> launch = g.LaunchRound();
  ASSERT_TRUE(launch.IsCompletedSuccessfully());
  EXPECT_EQ(steps_, (std::vector<std::string>{"fade 0.5", "LevelReloading", "fadeOut 1.0", "gameplay window",
                                              "OnRoundStarted"}));
  EXPECT_NE(world_->CurrentLevel.Value().Get(), nullptr);
  EXPECT_FALSE(world_->LevelLoaded.Value()) << "the level is in play";
}

TEST_F(MGameTest, LaunchingWithTheLevelBuiltInTheMenuBuildsNothingAndFadesNothing) {
  game::MGame& g = Game(true);
  world_->LoadLevel().Result();
  ASSERT_TRUE(world_->LevelLoaded.Value());
  steps_.clear();
  g.LaunchRound().Result();
  EXPECT_EQ(steps_, (std::vector<std::string>{"gameplay window", "OnRoundStarted"}));
  EXPECT_FALSE(world_->LevelLoaded.Value());
}

TEST_F(MGameTest, AVictoryPausesThenAnnouncesThenAdvancesTheLevelThenOpensTheRoundEnd) {
  game::MGame& g = Game(true);
  Data().Level = 2;
  g.LaunchRound().Result();
  steps_.clear();
  g.WinConditionReached.Execute();
  EXPECT_EQ(steps_, std::vector<std::string>{"vibrate RoundWin"});
  engine().RunFor(0.45);
  EXPECT_EQ(steps_.size(), 1u) << "the victory pause is half a second";
  engine().RunFor(0.1);
  EXPECT_EQ(steps_, (std::vector<std::string>{"vibrate RoundWin", "OnRoundFinished true level 2",
                                              "round-end window victory level 3"}));
  EXPECT_EQ(Data().Level.Value(), 3);
  EXPECT_EQ(ReadFile()->GetInt("Level"), std::optional(3)) << "the won level is on disk at once";
}

TEST_F(MGameTest, ADefeatAnnouncesAtOnceAndKeepsTheLevel) {
  game::MGame& g = Game(true);
  Data().Level = 2;
  g.LaunchRound().Result();
  steps_.clear();
  g.LoseConditionReached.Execute();
  EXPECT_EQ(steps_, (std::vector<std::string>{"vibrate RoundLose", "OnRoundFinished false level 2",
                                              "round-end window defeat level 2"}));
  EXPECT_EQ(Data().Level.Value(), 2);
}

TEST_F(MGameTest, OnlyTheFirstOutcomeOfARoundCounts) {
  struct Case {
    std::vector<bool> signals;  // true: win, false: lose; all in one frame
    bool outcome;
  };
  for (const Case& c : {Case{{true, false}, true}, Case{{false, true}, false}, Case{{true, true, false}, true},
                        Case{{false, false}, false}}) {
    game::MGame& g = Game(true);
    Data().Level = 0;
    g.LaunchRound().Result();
    int finished = 0;
    bool heard = !c.outcome;
    auto sub = g.OnRoundFinished.Subscribe([&](bool v) {
      ++finished;
      heard = v;
    });
    for (bool win : c.signals) (win ? g.WinConditionReached : g.LoseConditionReached).Execute();
    // A defeat signalled during the victory pause is ignored too.
    engine().RunFor(0.25);
    g.LoseConditionReached.Execute();
    engine().RunFor(0.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(heard, c.outcome);
    EXPECT_EQ(Data().Level.Value(), c.outcome ? 1 : 0);
    for (auto* o : {&g.gameObject(), &world_->gameObject(), &Registered<game::MConfig>().gameObject(),
                    &Data().gameObject()})
      engine::Engine::DestroyNow(*o);
    subs_.Clear();
  }
}

TEST_F(MGameTest, EachRoundListensAfresh) {
  game::MGame& g = Game(true);
  int finished = 0;
  auto sub = g.OnRoundFinished.Subscribe([&](bool) { ++finished; });
  g.WinConditionReached.Execute();
  EXPECT_EQ(finished, 0) << "no round, no outcome";
  for (int round = 1; round <= 3; ++round) {
    g.LaunchRound().Result();
    g.LaunchRound().Result();  // a second launch replaces the first one's subscriptions
    g.LoseConditionReached.Execute();
    g.LoseConditionReached.Execute();
    EXPECT_EQ(finished, round);
  }
}

TEST_F(MGameTest, AFailureWhileEndingTheRoundIsLogged) {
  game::MGame& g = Game(true);
  g.LaunchRound().Result();
  roundEndOpens_.SetException(std::make_exception_ptr(std::runtime_error("round-end window is broken")));
  g.LoseConditionReached.Execute();
  Frames(1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unhandled exception in task: round-end window is broken"));
}

TEST_F(MGameTest, UnwiredScreensAreReportedAndTheRoundStillRuns) {
  MakeData();
  MakeConfig();
  MakeWorld();
  game::MGame& g = Make<game::MGame>("MGame");
  g.LaunchRound().Result();
  g.WinConditionReached.Execute();
  engine().RunFor(0.6);
  EXPECT_EQ(Registered<game::MData>().Level.Value(), 1);
  EXPECT_EQ(log().Lines(LogLevel::Warning),
            (std::vector<std::string>{"<b>[MGame]:</b> No screen fade is wired: the level is rebuilt in view",
                                      "<b>[MGame]:</b> No gameplay window is wired to open",
                                      "<b>[MGame]:</b> No round-end vibration is wired to play",
                                      "<b>[MGame]:</b> No round-end window is wired to open"}));
}

}  // namespace
}  // namespace gametest
