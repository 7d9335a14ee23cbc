// The whole game as a player meets it, headless on the real content from a fresh data folder: the
// autoplay bot starts from the main window and plays through pointer events only. It wins every shipped
// level in order (the round-end window shows victory and the level's number, the saved "Level" advances
// each time), the sequence goes on past the last level as LevelsConfig says, a round lost on purpose
// shows the defeat window and keeps the level, and the settings switches survive a restart and silence
// sound and vibration at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/haptics.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/preference_store.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_sound.hpp"
#include "game/app_managers/m_vibrations.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_player.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_data.hpp"
#include "game/ui/uip_settings.hpp"
#include "game/ui/uiw_round_end.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

namespace fs = std::filesystem;

// Game seconds a level may take the bot, waits for walkers included.
constexpr double LEVEL_TIME_LIMIT = 150.0;

std::string CurrentLevelName() {
  auto* world = corvane::Managers::Resolve<MWorld>();
  LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  return level ? level->gameObject().GetName() : std::string();
}

int GuardCount() {
  auto* world = corvane::Managers::Resolve<MWorld>();
  LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  return level ? static_cast<int>(level->gameObject().GetComponentsInChildren<CEnemy>().size()) : 0;
}

std::optional<int> StoredLevel(const fs::path& dataDir) {
  return engine::PreferenceStore(dataDir / engine::PreferenceStore::kFileName).GetInt("Level");
}

// The round-end window as it shows now: its variant and the text of its shown "LEVEL" label.
struct RoundEndScreen {
  bool shown = false;
  bool victory = false;
  std::string label;
};

RoundEndScreen ReadRoundEnd() {
  RoundEndScreen screen;
  auto* window = corvane::UIM::ResolveUIEntity<UIWRoundEnd>();
  if (!window || !window->gameObject().activeInHierarchy()) return screen;
  screen.shown = true;
  screen.victory = window->victory();
  for (engine::Text* text : window->gameObject().GetComponentsInChildren<engine::Text>())
    if (text->text().rfind("LEVEL ", 0) == 0) screen.label = text->text();
  return screen;
}

class WholeGame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    engine::Input::Reset();
  }
  void TearDown() override { engine::Input::Reset(); }

  // Runs until the bot has read `count` round-end windows; true when it did in time.
  bool PlayRounds(GameApp& app, const Autoplay& bot, std::size_t count) {
    return RunUntil(app, [&] { return bot.rounds().size() >= count; }, LEVEL_TIME_LIMIT);
  }

  // The grabs the bot announced ("Autoplay: grab NAME: unseen, heard by ..."), in order.
  std::vector<std::string> Grabs() const {
    std::vector<std::string> out;
    for (const std::string& line : log_.Lines(engine::LogLevel::Info))
      if (line.rfind("Autoplay: grab ", 0) == 0) out.push_back(line);
    return out;
  }

  engine::LogCapture log_;
};

bool Seen(const std::string& grab) { return grab.find("seen by") != std::string::npos && grab.find("unseen") == std::string::npos; }

TEST_F(WholeGame, TheBotWinsEveryShippedLevelInOrderTheSequenceGoesOnAndALostRoundKeepsTheLevel) {
  ScratchDir data("whole-game");
  GameApp app(HeadlessOptions(data.path()));
  Autoplay bot(app.engine());
  ASSERT_TRUE(RunUntil(app, AtMainMenu, 10.0));
  auto* config = corvane::Managers::Resolve<MConfig>();
  auto* world = corvane::Managers::Resolve<MWorld>();
  auto* saved = corvane::Managers::Resolve<MData>();
  ASSERT_TRUE(config && config->Levels() && world && saved);
  const std::size_t count = config->Levels()->Levels.size();
  ASSERT_GT(count, 0u);
  EXPECT_EQ(saved->Level.Value(), 0) << "a fresh data folder starts at the first level";

  std::vector<std::string> names;
  for (std::size_t k = 0; k <= count; ++k) {
    const int number = static_cast<int>(k) + 1;
    SCOPED_TRACE("round " + std::to_string(number));
    ASSERT_TRUE(PlayRounds(app, bot, k + 1))
        << "no round end on " << CurrentLevelName() << " within " << LEVEL_TIME_LIMIT << " s (" << GuardCount()
        << " guards)\n" << bot.Summary();
    const RoundEndScreen screen = ReadRoundEnd();
    ASSERT_TRUE(screen.shown);
    EXPECT_TRUE(screen.victory) << bot.Summary();
    EXPECT_EQ(screen.label, "LEVEL " + std::to_string(number));
    EXPECT_EQ(bot.rounds()[k].level, number);
    EXPECT_EQ(saved->Level.Value(), number);
    EXPECT_EQ(StoredLevel(data.path()), number) << "written to the store at once";
    names.push_back(CurrentLevelName());
    if (k < count) continue;
    // Past the end of the list: the level played is the one LevelsConfig chooses for that progress.
    const auto chosen = world->GetLevel(static_cast<int>(count));
    std::size_t index = count;
    for (std::size_t j = 0; j < count; ++j)
      if (world->GetLevel(static_cast<int>(j)) == chosen) index = j;
    ASSERT_LT(index, count);
    EXPECT_EQ(names[count], names[index]);
  }
  for (std::size_t k = 1; k < count; ++k) EXPECT_NE(names[k], names[k - 1]) << "a new level each round";
  for (const std::string& grab : Grabs()) EXPECT_FALSE(Seen(grab)) << grab;
  EXPECT_EQ(bot.wins(), static_cast<int>(count) + 1);
  EXPECT_EQ(bot.roundsStarted(), static_cast<int>(count) + 1) << "one tap on play per round";

  // One round lost on purpose (a grab a guard sees): the defeat window, the level kept, and the same
  // level built again for the next round, which is won.
  const int progress = saved->Level.Value();
  bot.SetIntent(Intent::Blunder);
  ASSERT_TRUE(PlayRounds(app, bot, count + 2)) << bot.Summary();
  const std::string lostOn = CurrentLevelName();
  const RoundEndScreen defeat = ReadRoundEnd();
  ASSERT_TRUE(defeat.shown);
  EXPECT_FALSE(defeat.victory) << lostOn << " offers no grab in a watcher's sight\n" << bot.Summary();
  EXPECT_EQ(defeat.label, "LEVEL " + std::to_string(progress + 1));
  EXPECT_EQ(saved->Level.Value(), progress);
  EXPECT_EQ(StoredLevel(data.path()), progress);
  ASSERT_TRUE(PlayRounds(app, bot, count + 3)) << bot.Summary();
  EXPECT_EQ(CurrentLevelName(), lostOn) << "the level stays after a defeat";
  EXPECT_TRUE(ReadRoundEnd().victory) << bot.Summary();
  EXPECT_EQ(saved->Level.Value(), progress + 1);
  EXPECT_TRUE(log_.Lines(engine::LogLevel::Error).empty()) << log_.Lines(engine::LogLevel::Error).front();
}

// A copy of the shipped content whose level list starts with a test level where one sentry watches
// another, and a patroller walks the far side; then the shipped training level. The exact grabs the bot
// chooses there are known.
class WatchpostContent {
 public:
  WatchpostContent() : dir_("watchpost-content") {
    const fs::path source = fs::path(CORVANE_TEST_DATA) / ".." / "content";
    fs::copy(source, root(), fs::copy_options::recursive);
    fs::copy_file(fs::path(CORVANE_TEST_DATA) / "e2e" / "levels" / "watchpost.prefab.json",
                  root() / "levels" / "watchpost.prefab.json");
    std::ofstream(root() / "configs" / "levels.asset.json", std::ios::trunc)
        << R"({"type": "LevelsConfig", "WhenAllLevelsCompletedChoose": "LoopAll", "Interval": {"x": 0, "y": 0},)"
        << R"( "LevelSpawnPosition": [0, 0, 0],)"
        << R"( "Levels": ["levels/watchpost.prefab.json", "levels/training.prefab.json"]})";
  }
  fs::path root() const { return dir_.path() / "content"; }

 private:
  ScratchDir dir_;
};

TEST_F(WholeGame, OnAWatchedLevelTheBotLosesWithTheGrabTheWatcherSeesThenWinsTakingTheWatcherFirst) {
  WatchpostContent content;
  ScratchDir data("lose");
  GameOptions options = HeadlessOptions(data.path());
  options.contentDir = content.root().string();
  GameApp app(options);
  AutoplayOptions blunder;
  blunder.intent = Intent::Blunder;
  Autoplay bot(app.engine(), blunder);
  ASSERT_TRUE(RunUntil(app, AtMainMenu, 10.0));
  auto* saved = corvane::Managers::Resolve<MData>();
  auto* world = corvane::Managers::Resolve<MWorld>();
  ASSERT_TRUE(saved && world);
  ASSERT_EQ(CurrentLevelName(), "Watchpost");

  ASSERT_TRUE(PlayRounds(app, bot, 1)) << bot.Summary();
  const RoundEndScreen defeat = ReadRoundEnd();
  ASSERT_TRUE(defeat.shown);
  EXPECT_FALSE(defeat.victory);
  EXPECT_EQ(defeat.label, "LEVEL 1");
  EXPECT_EQ(saved->Level.Value(), 0);
  EXPECT_EQ(StoredLevel(data.path()).value_or(0), 0);
  CPlayer* hero = world->Player.Value().Get();
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->IsDied.Value()) << "shot by the sentry that saw its comrade die";
  const std::vector<std::string> unsafe = Grabs();
  ASSERT_EQ(unsafe.size(), 1u);
  EXPECT_EQ(unsafe[0], "Autoplay: grab Watched: seen by Watcher, heard by Watcher") << "the grab the watcher sees";

  // Continue: back at the menu, the same level is built again and, played for stealth, won.
  ASSERT_TRUE(RunUntil(app, [] { return AtMainMenu() && !ReadRoundEnd().shown; }, 10.0));
  EXPECT_EQ(CurrentLevelName(), "Watchpost");
  ASSERT_TRUE(PlayRounds(app, bot, 2)) << bot.Summary();
  const RoundEndScreen victory = ReadRoundEnd();
  EXPECT_TRUE(victory.victory) << bot.Summary();
  EXPECT_EQ(victory.label, "LEVEL 1");
  EXPECT_EQ(saved->Level.Value(), 1);
  EXPECT_EQ(bot.roundsStarted(), 2);
  // For stealth the watcher goes first, and no grab is one a guard sees.
  const std::vector<std::string> grabs = Grabs();
  ASSERT_GT(grabs.size(), 1u);
  EXPECT_EQ(grabs[1].rfind("Autoplay: grab Watcher: ", 0), 0u) << grabs[1];
  for (std::size_t i = 1; i < grabs.size(); ++i) EXPECT_FALSE(Seen(grabs[i])) << grabs[i];
  EXPECT_TRUE(log_.Lines(engine::LogLevel::Error).empty()) << log_.Lines(engine::LogLevel::Error).front();
}

// Taps a button of the settings panel through pointer events, as a finger does.
void TapSetting(GameApp& app, const std::string& path) {
  auto* panel = corvane::UIM::ResolveUIEntity<UIPSettings>();
  ASSERT_NE(panel, nullptr);
  engine::Transform* button = panel->transform().Find("SafeArea/" + path);
  ASSERT_NE(button, nullptr) << path;
  auto* rect = button->gameObject().transformAs<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  const engine::Vec2 at{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  engine::Input::PointerDown(at, 0);
  engine::Input::PointerUp(at, 0);
  RunUntil(app, [] { return false; }, 0.1);
}

std::size_t Plays() {
  auto* audio = dynamic_cast<engine::NullAudioBackend*>(&engine::Audio::backend());
  return audio ? audio->Requests(engine::AudioRequest::Kind::Play).size() : 0;
}

std::size_t Buzzes() {
  auto* haptics = dynamic_cast<engine::RecordingHaptics*>(&engine::Haptics::Current());
  return haptics ? haptics->requests().size() : 0;
}

// Both switches off, as the managers behind them hold it and as the next clicks show: no sound, no buzz.
void ExpectSilenced(GameApp& app) {
  auto* saved = corvane::Managers::Resolve<MData>();
  auto* sound = corvane::Managers::Resolve<MSound>();
  auto* vibrations = corvane::Managers::Resolve<MVibrations>();
  ASSERT_TRUE(saved && sound && vibrations);
  EXPECT_FALSE(saved->SoundEnabled.Value());
  EXPECT_FALSE(saved->VibrationEnabled.Value());
  EXPECT_FALSE(sound->SoundEnabled.Value());
  EXPECT_FALSE(vibrations->VibrationsEnabled.Value());
  const std::size_t plays = Plays(), buzzes = Buzzes();
  TapSetting(app, "SettingsButton");
  TapSetting(app, "SettingsButton");
  EXPECT_EQ(Plays(), plays) << "a click makes no sound";
  EXPECT_EQ(Buzzes(), buzzes) << "a click does not buzz";
}

TEST_F(WholeGame, TheSettingsSwitchesSurviveARestartAndSilenceSoundAndVibrationAtOnce) {
  ScratchDir data("settings");
  {
    GameApp app(HeadlessOptions(data.path()));
    ASSERT_TRUE(RunUntil(app, AtMainMenu, 10.0));
    const std::size_t plays = Plays(), buzzes = Buzzes();
    TapSetting(app, "SettingsButton");
    ASSERT_GT(Plays(), plays) << "a click sounds while sound is on";
    ASSERT_GT(Buzzes(), buzzes) << "and buzzes while vibration is on";
    TapSetting(app, "OpenedPart/SoundButton");
    TapSetting(app, "OpenedPart/VibrationButton");
    SCOPED_TRACE("at once");
    ExpectSilenced(app);
  }
  engine::PreferenceStore store(data.path() / engine::PreferenceStore::kFileName);
  EXPECT_EQ(store.GetInt("SoundEnabled"), 0);
  EXPECT_EQ(store.GetInt("VibrationEnabled"), 0);

  GameApp again(HeadlessOptions(data.path()));
  ASSERT_TRUE(RunUntil(again, AtMainMenu, 10.0));
  {
    SCOPED_TRACE("after the restart");
    ExpectSilenced(again);
  }
  // Switching sound back on is heard at the next click.
  const std::size_t plays = Plays();
  TapSetting(again, "SettingsButton");
  TapSetting(again, "OpenedPart/SoundButton");
  TapSetting(again, "SettingsButton");
  EXPECT_GT(Plays(), plays);
}

}  // namespace
}  // namespace game::e2e
