/*
 * Exercises MVibrations over a haptics device that records requests, and checks which vibration
 * comes out of each call and when one is dropped. The fixture installs that device globally and
 * sets the clock to one millisecond per frame, so the gap between two requests is a number of
 * frames. Requests come from direct calls, the game::Vibrations facade, button clicks and the end
 * of a round, and the recorded list is compared as text. The tests cover two device modes: with
 * pattern support the configured kind is played, without it a plain tick or a custom length and
 * strength.
 */
#include "game/app_managers/m_vibrations.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "framework/core/ui/ui_config.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_managers/vibrations.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::HapticKind;
using engine::HapticRequest;
using engine::LogLevel;
using game::MVibrations;
using game::VibrationsTypes;
using Lines = std::vector<std::string>;

// MVibrations with a config made here (RoundLose has no entry) over the recording haptics, on a
// simulated clock of 1 ms frames so that requests can be placed a few milliseconds apart.
class MVibrationsTest : public ServicesTest {
 protected:
  MVibrationsTest() {
    auto haptics = std::make_unique<engine::RecordingHaptics>(false, true);
    // The raw pointer is taken before the move, since Install takes over ownership; it stays
    // usable until the destructor installs the previous device again.
    haptics_ = haptics.get();
    previous_ = engine::Haptics::Install(std::move(haptics));
    config_ = std::make_shared<game::VibrationsConfig>();
    // With the flag false the last two numbers are not used for playback: without patterns a click
    // comes out as 10 ms at strength 10, not 40 at 90. RoundWin has the flag set and does play its
    // own 120 ms at 150.
    config_->Vibrations[VibrationsTypes::UIButtonClick] = {HapticKind::Selection, false, 40, 90};
    config_->Vibrations[VibrationsTypes::RoundWin] = {HapticKind::Success, true, 120, 150};
    // One frame is now one millisecond of game time, which AfterMs depends on.
    engine().SetSimulatedStep(0.001);
  }
  // The device is global, so the previous one is put back for the tests that follow.
  ~MVibrationsTest() override { engine::Haptics::Install(std::move(previous_)); }

  MVibrations& MakeVibrations(bool withConfig = true, bool enableLog = false) {
    // Config and log flag are set in the callback, before the manager starts, so a missing config
    // is already reported when this returns.
    return Make<MVibrations>("MVibrations", [&](MVibrations& m) {
      if (withConfig) m._vibrationsConfig = config_;
      m._enableLog = enableLog;
    });
  }
  corvane::UIManager& MakeUI() {
    return Make<corvane::UIManager>("UIManager", [](corvane::UIManager& ui) {
      ui._uiConfig = std::make_shared<corvane::UIConfig>();
    });
  }
  // "pattern Success" or "vibrate 10ms x10", in order.
  Lines Requests() const {
    Lines out;
    for (const HapticRequest& r : haptics_->requests()) {
      if (r.kind == HapticRequest::Kind::Pattern)
        out.push_back("pattern " + std::string(engine::EnumName(r.pattern)));
      else
        out.push_back("vibrate " + std::to_string(r.milliseconds) + "ms x" + std::to_string(r.amplitude));
    }
    return out;
  }
  // Runs until game time has moved on by `ms` milliseconds.
  void AfterMs(int ms) { Frames(ms); }

  engine::RecordingHaptics* haptics_ = nullptr;
  std::unique_ptr<engine::Haptics> previous_;
  std::shared_ptr<game::VibrationsConfig> config_;
};

TEST_F(MVibrationsTest, WithoutConfigItLogsThroughItsPrefixAndNeverRegisters) {
  MakeVibrations(false);
  EXPECT_EQ(log().Lines(LogLevel::Error), (Lines{"<b>[MVibrations]:</b> VibrationsConfig is not stated",
                                                 "<b>[MVibrations]:</b> Couldn't initialize due to errors"}));
  // Supplying both managers afterwards shows that a failed start is final: the manager does not
  // recover when they appear.
  MakeData();
  MakeUI();
  EXPECT_EQ(corvane::Managers::Resolve<MVibrations>(), nullptr);
  log().Clear();
  game::Vibrations::PlayVibration(VibrationsTypes::RoundWin);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (Lines{"[MVibration]: Action failed. Vibration Manager is not initialized yet."}));
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MVibrationsTest, OffUntilTheSavedSwitchArrivesThenFollowsIt) {
  MVibrations& vibrations = MakeVibrations();
  AfterMs(50);
  // Called before the saved switch is known, so the request is dropped without reaching the
  // device.
  vibrations.PlayVibration(VibrationsTypes::RoundWin);
  EXPECT_TRUE(Requests().empty());
  game::MData& data = MakeData();
  MakeUI();
  EXPECT_EQ(corvane::Managers::Resolve<MVibrations>(), &vibrations);
  EXPECT_TRUE(vibrations.VibrationsEnabled.Value());
  game::Vibrations::PlayVibration(VibrationsTypes::RoundWin);
  EXPECT_EQ(Requests(), (Lines{"vibrate 120ms x150"}));
  data.VibrationEnabled = false;
  game::Vibrations::PlayVibration(VibrationsTypes::RoundWin);
  // Off stops even before the entry is looked up: no line for a missing one either.
  game::Vibrations::PlayVibration(VibrationsTypes::RoundLose);
  EXPECT_EQ(Requests(), (Lines{"vibrate 120ms x150"}));
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(MVibrationsTest, AMissingEntryIsAnErrorLineThroughThePrefix) {
  MakeVibrations();
  MakeData();
  MakeUI();
  log().Clear();
  game::Vibrations::PlayVibration(VibrationsTypes::RoundLose);
  EXPECT_EQ(log().Lines(LogLevel::Error), (Lines{"<b>[MVibrations]:</b> RoundLose vibration is missing"}));
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MVibrationsTest, PlainTicksCloserThanElevenMillisecondsAreSkippedAndEachRequestMovesTheReference) {
  MVibrations& vibrations = MakeVibrations(true, true);
  MakeData();
  MakeUI();
  // Moves well past the reference time, which starts at 0, so that the first tick is not skipped
  // for being too early.
  AfterMs(100);
  log().Clear();
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);  // t
  AfterMs(5);
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);  // t + 5 ms: skipped
  AfterMs(10);
  // Requests fall at t, t+5, t+15 and t+27. The one at t+15 is 15 ms after the last tick played
  // but 10 ms after the last request, and it is skipped, so the reference follows requests and not
  // playback.
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);  // 10 ms after the skipped one: skipped too
  AfterMs(12);
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);  // 12 ms later: plays
  EXPECT_EQ(Requests(), (Lines{"vibrate 10ms x10", "vibrate 10ms x10"}));
  // Played or skipped, each request is logged.
  EXPECT_EQ(log().Count("<b>[MVibrations]:</b> Played UIButtonClick vibration"), 4u);
}

TEST_F(MVibrationsTest, ACustomVibrationIsNeverSkippedButMovesTheReferenceOfThePlainTick) {
  MVibrations& vibrations = MakeVibrations();
  MakeData();
  MakeUI();
  AfterMs(100);
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);
  AfterMs(2);
  // The minimum gap applies to plain ticks only, so a custom vibration plays however close it is
  // to the one before.
  vibrations.PlayVibration(VibrationsTypes::RoundWin);  // custom: plays although 2 ms later
  AfterMs(5);
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);  // 5 ms after the custom one: skipped
  AfterMs(20);
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);
  EXPECT_EQ(Requests(), (Lines{"vibrate 10ms x10", "vibrate 120ms x150", "vibrate 10ms x10"}));
}

TEST_F(MVibrationsTest, WithPatternsEveryRequestPlaysItsKindAndTheReferenceStays) {
  // Switches to the mode where the configured kind is played. The two clicks below come in the
  // same frame and both play, so the gap is not checked on this path.
  haptics_->SetSupportsPatterns(true);
  MVibrations& vibrations = MakeVibrations(true, true);
  MakeData();
  MakeUI();
  AfterMs(100);
  log().Clear();
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);
  vibrations.PlayVibration(VibrationsTypes::RoundWin);
  EXPECT_EQ(Requests(), (Lines{"pattern Selection", "pattern Selection", "pattern Success"}));
  EXPECT_EQ(log().Lines(LogLevel::Info),
            (Lines{"<b>[MVibrations]:</b> Played UIButtonClick vibration",
                   "<b>[MVibrations]:</b> Played UIButtonClick vibration",
                   "<b>[MVibrations]:</b> Played RoundWin vibration"}));
  // The pattern path left the reference time at 0: a plain tick right after is not skipped.
  haptics_->SetSupportsPatterns(false);
  // The clock stands at about 100 ms and the reference is still 0, so this tick passes. Had the
  // patterns moved the reference, the gap would be 0 and the tick would be skipped.
  vibrations.PlayVibration(VibrationsTypes::UIButtonClick);
  EXPECT_EQ(Requests().back(), "vibrate 10ms x10");
}

TEST_F(MVibrationsTest, AButtonClickVibratesSubjectToTheVibrationSwitch) {
  MakeVibrations();
  game::MData& data = MakeData();
  corvane::UIManager& ui = MakeUI();
  AfterMs(100);
  ui.UiButtonClicked.Execute();
  EXPECT_EQ(Requests(), (Lines{"vibrate 10ms x10"}));
  data.VibrationEnabled = false;
  AfterMs(100);
  ui.UiButtonClicked.Execute();
  EXPECT_EQ(Requests(), (Lines{"vibrate 10ms x10"}));
}

TEST_F(MVibrationsTest, TheEndOfARoundVibratesByItsOutcome) {
  MakeVibrations();
  MakeData();
  MakeConfig();
  MakeWorld();
  game::MGame& game = Make<game::MGame>("MGame");
  MakeUI();
  // The manager picks RoundWin for true and RoundLose for false. The second leaves no request,
  // only the error line, which shows that the outcome did reach the manager.
  game.EndRound(true).Forget();
  Frames(40);
  game.EndRound(false).Forget();
  Frames(1);
  EXPECT_EQ(Requests(), (Lines{"vibrate 120ms x150"}));  // RoundLose has no entry here
  EXPECT_TRUE(log().Contains(LogLevel::Error, "<b>[MVibrations]:</b> RoundLose vibration is missing"));
}

TEST_F(MVibrationsTest, TheShippedTemplateHasAnEntryForEveryType) {
  auto tmpl = assets().Load<engine::Template>("prefabs/managers/m_vibrations.prefab.json");
  ASSERT_NE(tmpl, nullptr);
  engine::Instantiate(*tmpl);
  MakeData();
  MakeUI();
  ASSERT_NE(corvane::Managers::Resolve<MVibrations>(), nullptr);
  // The same entries are checked in both device modes, because each mode reads different fields of
  // an entry.
  for (bool patterns : {true, false}) {
    haptics_->SetSupportsPatterns(patterns);
    haptics_->Clear();
    log().Clear();
    for (VibrationsTypes type : engine::EnumValues<VibrationsTypes>()) {
      // Keeps requests more than 11 ms apart; otherwise plain ticks would be skipped and the count
      // below would fall short.
      AfterMs(100);
      game::Vibrations::PlayVibration(type);
    }
    EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
    EXPECT_EQ(Requests().size(), engine::EnumValues<VibrationsTypes>().size()) << "patterns " << patterns;
    // A request for every type is not enough: a pattern must not be None and a plain vibration
    // must last longer than 0 ms.
    for (const HapticRequest& r : haptics_->requests()) {
      if (r.kind == HapticRequest::Kind::Pattern) {
        EXPECT_NE(r.pattern, HapticKind::None);
      } else {
        EXPECT_GT(r.milliseconds, 0);
      }
    }
  }
}

}  // namespace
}  // namespace gametest
