/*
 * Checks the round flow of MGame from launch to round end. LaunchRound either rebuilds the level
 * behind a screen fade or, when the menu already shows it, goes straight on; it then opens the
 * gameplay window and raises OnRoundStarted. The first win or lose signal ends the round: a haptic
 * plays, a win waits half a second, OnRoundFinished is raised, a won level advances and the
 * round-end window opens. The fixture's Game() builds the managers and notes these steps in
 * steps_, so tests can compare whole sequences. An outcome counts only while a round is running.
 */
#include "game/app_managers/m_game.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "engine/platform/haptics.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/ui/ui_config.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_managers/m_vibrations.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;

// A round with the real screen fade and haptics around it; the round windows are recorders. Each step
// the round shows is noted in order.
class MGameTest : public ServicesTest {
 protected:
  MGameTest() {
    auto haptics = std::make_unique<engine::RecordingHaptics>(/*supportsPatterns=*/true, /*available=*/true);
    // Taken before ownership moves into Install; the pointer stays usable while the recorder is
    // the installed haptics.
    haptics_ = haptics.get();
    previousHaptics_ = engine::Haptics::Install(std::move(haptics));
  }
  // Haptics are shared by the whole process, so the earlier instance goes back for the tests that
  // follow.
  ~MGameTest() override { engine::Haptics::Install(std::move(previousHaptics_)); }

  corvane::UIManager& MakeUI() {
    auto object = std::make_unique<engine::SceneObject>("UIManager", std::make_unique<engine::RectTransform>());
    object->SetLayer(5);
    object->AddComponent<engine::Canvas>();
    object->AddComponent<engine::CanvasScaler>();
    auto& ui = object->AddComponent<corvane::UIManager>();
    ui._uiConfig = std::make_shared<corvane::UIConfig>();
    ui._startFaded = false;
    // Adopted last, so the manager enters the scene with its fields already set. The component
    // stays inside the moved object, which keeps ui valid.
    engine().activeScene().Adopt(std::move(object));
    return ui;
  }
  void MakeVibrations() {
    Make<game::MVibrations>("MVibrations", [&](game::MVibrations& v) {
      v._vibrationsConfig = assets().Load<game::VibrationsConfig>("configs/vibrations.asset.json");
    });
  }

  // levelBuiltInMenu picks the path LaunchRound takes: false rebuilds the level behind the fade,
  // true starts at once. Call it once per set of managers, and destroy them before calling it
  // again.
  game::MGame& Game(bool levelBuiltInMenu) {
    MakeData();
    MakeConfig();
    world_ = &MakeWorld();
    ui_ = &MakeUI();
    MakeVibrations();
    game::MGame& g = Make<game::MGame>("MGame", [&](game::MGame& m) {
      game::RoundScreens screens;
      screens.levelBuiltInMenu = [levelBuiltInMenu] { return levelBuiltInMenu; };
      screens.openGameplayWindow = [this] {
        Note("gameplay window");
        return engine::Task<>::Completed();
      };
      screens.openRoundEndWindow = [this](bool v) {
        // The level is read at this moment, which lets a test see whether it advanced before the
        // window opened.
        Note(std::string("round-end window ") + (v ? "victory" : "defeat") + " level " +
             std::to_string(Data().Level.Value()));
        // This task stays pending unless a test settles it; one test fails it to see the error
        // logged.
        return roundEndOpens_.GetTask();
      };
      m.SetRoundScreens(std::move(screens));
    });
    EXPECT_EQ(corvane::Managers::Resolve<game::MGame>(), &g);
    Frames(1);  // the UI manager finishes its start-up
    subs_.Add(g.OnRoundStarted.Subscribe([this] { Note("OnRoundStarted"); }));
    subs_.Add(g.OnRoundFinished.Subscribe([this](bool v) {
      Note(std::string("OnRoundFinished ") + (v ? "true" : "false") + " level " + std::to_string(Data().Level.Value()));
    }));
    subs_.Add(world_->LevelReloading.Subscribe([this] { Note("LevelReloading, fade " + Alpha()); }));
    return g;
  }
  std::string Alpha() {
    std::string t = std::to_string(ui_->FadeCanvasGroup()->alpha());
    // Cuts after one decimal without rounding: 1.000000 becomes 1.0, while 0.990000 becomes 0.9
    // and cannot pass for a full fade.
    return t.substr(0, t.find('.') + 2);
  }
  // The haptic patterns played so far.
  std::vector<engine::HapticKind> Played() {
    std::vector<engine::HapticKind> out;
    for (const auto& r : haptics_->requests()) out.push_back(r.pattern);
    return out;
  }
  void Note(const std::string& what) { steps_.push_back(what); }
  game::MData& Data() { return Registered<game::MData>(); }

  game::MWorld* world_ = nullptr;
  corvane::UIManager* ui_ = nullptr;
  engine::RecordingHaptics* haptics_ = nullptr;
  std::unique_ptr<engine::Haptics> previousHaptics_;
  std::vector<std::string> steps_;
  engine::TaskCompletionSource<> roundEndOpens_;
  engine::SubscriptionBag subs_;
};

// Destroyed while its set-up waits for the world: the set-up ends at that wait, without writing to the
// manager (under the address sanitiser a write is a use after free) or going on to its next wait.
TEST_F(MGameTest, AManagerDestroyedDuringItsSetUpIsNotWrittenTo) {
  game::MGame& g = Make<game::MGame>("MGame");
  engine::Engine::DestroyNow(g.gameObject());
  // A world that registers while there is no MData: a set-up that went on would wait for MData next,
  // and that wait would time out. The world itself stays inactive, so no set-up of its own waits.
  auto object = std::make_unique<engine::SceneObject>("MWorld");
  object->SetActive(false);
  game::MWorld& world = object->AddComponent<game::MWorld>();
  engine().activeScene().Adopt(std::move(object));
  // Registered by hand, since the inactive world does not do it itself; this is what releases the
  // wait of MGame's set-up.
  corvane::ManagersContainer::Instance()->RegisterManager<game::MWorld>(&world);
  // One second beyond the limit, so that a wait for MData begun now would have timed out and
  // logged.
  engine().RunFor(corvane::ManagersContainer::DEFAULT_TIMEOUT + 1.0);
  EXPECT_EQ(corvane::Managers::Resolve<game::MGame>(), nullptr);
  EXPECT_FALSE(log().Contains(LogLevel::Error, "[ManagersContainer]: Awaiting for game::MData Manager timed out!"));
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty()) << log().Lines(LogLevel::Error).front();
}

TEST_F(MGameTest, LaunchingRebuildsTheLevelBehindTheFadeWhenTheMenuShowsNone) {
  game::MGame& g = Game(false);
  engine::Task<> launch = g.LaunchRound();
  engine().RunFor(0.45);
  EXPECT_TRUE(steps_.empty()) << "the screen fades for half a second first";
  engine().RunFor(0.1);
  ASSERT_TRUE(launch.IsCompletedSuccessfully());
  EXPECT_EQ(steps_, (std::vector<std::string>{"LevelReloading, fade 1.0", "gameplay window", "OnRoundStarted"}));
  EXPECT_NE(world_->CurrentLevel.Value().Get(), nullptr);
  EXPECT_FALSE(world_->LevelLoaded.Value()) << "the level is in play";
  // The fade lifts over a second while the round runs.
  engine().RunFor(0.5);
  // About 0.55 seconds of the one-second lift have passed, 0.05 of them in the step before; the
  // wide bounds do not pin an exact value.
  EXPECT_GT(ui_->FadeCanvasGroup()->alpha(), 0.3f);
  EXPECT_LT(ui_->FadeCanvasGroup()->alpha(), 0.7f);
  engine().RunFor(0.6);
  EXPECT_EQ(ui_->FadeCanvasGroup()->alpha(), 0.f);
  EXPECT_TRUE(log().Lines(engine::LogLevel::Error).empty());
}

TEST_F(MGameTest, LaunchingWithTheLevelBuiltInTheMenuBuildsNothingAndFadesNothing) {
  game::MGame& g = Game(true);
  // The launch builds nothing on this path, so the level is loaded first; loading may add steps,
  // which are cleared before the part under test.
  world_->LoadLevel().Result();
  ASSERT_TRUE(world_->LevelLoaded.Value());
  steps_.clear();
  g.LaunchRound().Result();
  EXPECT_EQ(steps_, (std::vector<std::string>{"gameplay window", "OnRoundStarted"}));
  EXPECT_EQ(ui_->FadeCanvasGroup()->alpha(), 0.f);
  EXPECT_FALSE(world_->LevelLoaded.Value());
}

TEST_F(MGameTest, AVictoryPausesThenAnnouncesThenAdvancesTheLevelThenOpensTheRoundEnd) {
  game::MGame& g = Game(true);
  Data().Level = 2;
  g.LaunchRound().Result();
  steps_.clear();
  g.WinConditionReached.Execute();
  EXPECT_EQ(Played(), std::vector<engine::HapticKind>{engine::HapticKind::Success});
  engine().RunFor(0.45);
  EXPECT_TRUE(steps_.empty()) << "the victory pause is half a second";
  engine().RunFor(0.1);
  EXPECT_EQ(steps_, (std::vector<std::string>{"OnRoundFinished true level 2", "round-end window victory level 3"}));
  EXPECT_EQ(Data().Level.Value(), 3);
  EXPECT_EQ(ReadFile()->GetInt("Level"), std::optional(3)) << "the won level is on disk at once";
}

TEST_F(MGameTest, ADefeatAnnouncesAtOnceAndKeepsTheLevel) {
  game::MGame& g = Game(true);
  Data().Level = 2;
  g.LaunchRound().Result();
  steps_.clear();
  g.LoseConditionReached.Execute();
  EXPECT_EQ(Played(), std::vector<engine::HapticKind>{engine::HapticKind::Failure});
  // Nothing has run the loop since the signal: a defeat has no pause, and both notes show level 2.
  EXPECT_EQ(steps_, (std::vector<std::string>{"OnRoundFinished false level 2", "round-end window defeat level 2"}));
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
    // A won case before this one has saved level 1, so each case sets the level back.
    Data().Level = 0;
    g.LaunchRound().Result();
    int finished = 0;
    // Begins as the opposite, so an event that never comes cannot look like the right answer.
    bool heard = !c.outcome;
    auto sub = g.OnRoundFinished.Subscribe([&](bool v) {
      ++finished;
      heard = v;
    });
    for (bool win : c.signals) (win ? g.WinConditionReached : g.LoseConditionReached).Execute();
    // A defeat signalled during the victory pause is ignored too.
    engine().RunFor(0.25);
    // After a win this lands 0.25 seconds into the 0.5-second pause; after a defeat the round is
    // already over.
    g.LoseConditionReached.Execute();
    engine().RunFor(0.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(heard, c.outcome);
    EXPECT_EQ(Data().Level.Value(), c.outcome ? 1 : 0);
    EXPECT_EQ(Played().size(), 1u);
    // The recorder outlives the managers of one case, and its requests would add to the next
    // count.
    haptics_->Clear();
    for (auto* o : {&g.gameObject(), &world_->gameObject(), &Registered<game::MConfig>().gameObject(),
                    &Data().gameObject(), &ui_->gameObject(), &Registered<game::MVibrations>().gameObject()})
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
    // Two launches and two signals add exactly one result per round, so neither a leftover
    // listener nor the repeated signal counts.
    g.LoseConditionReached.Execute();
    g.LoseConditionReached.Execute();
    EXPECT_EQ(finished, round);
  }
}

TEST_F(MGameTest, AFailureWhileEndingTheRoundIsLogged) {
  game::MGame& g = Game(true);
  g.LaunchRound().Result();
  // Set before the defeat, so the round-end window hands back a task that has already failed; the
  // frame after the signal gives the error time to reach the log.
  roundEndOpens_.SetException(std::make_exception_ptr(std::runtime_error("round-end window is broken")));
  g.LoseConditionReached.Execute();
  Frames(1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unhandled exception in task: round-end window is broken"));
}

TEST_F(MGameTest, UnwiredScreensAreReportedAndTheRoundStillRuns) {
  MakeData();
  MakeConfig();
  MakeWorld();
  MakeUI();
  MakeVibrations();
  // No SetRoundScreens call here, so the launch and the round end each log a warning in place of
  // opening a window, and the level still goes from 0 to 1.
  game::MGame& g = Make<game::MGame>("MGame");
  Frames(1);
  g.LaunchRound().Forget();
  engine().RunFor(0.6);
  g.WinConditionReached.Execute();
  engine().RunFor(0.6);
  EXPECT_EQ(Registered<game::MData>().Level.Value(), 1);
  EXPECT_EQ(log().Lines(LogLevel::Warning),
            (std::vector<std::string>{"<b>[MGame]:</b> No gameplay window is wired to open",
                                      "<b>[MGame]:</b> No round-end window is wired to open"}));
}

TEST_F(MGameTest, WithoutAVibrationManagerTheRoundEndsAndTheFacadeSaysSo) {
  MakeData();
  MakeConfig();
  MakeWorld();
  game::MGame& g = Make<game::MGame>("MGame");
  // Answering true for the built-in level avoids the fade, as no UI manager exists here; that
  // leaves the vibration error as the one expected line.
  g.SetRoundScreens({[] { return true; }, [] { return engine::Task<>::Completed(); },
                     [](bool) { return engine::Task<>::Completed(); }});
  g.LaunchRound().Result();
  g.LoseConditionReached.Execute();
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"[MVibration]: Action failed. Vibration Manager is not initialized yet."});
}

}  // namespace
}  // namespace gametest
