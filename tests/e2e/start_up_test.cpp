#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/preference_store.hpp"
#include "engine/platform/publisher_sdk.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "framework/core/ecs/base_system.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "game/app_core/app_core.hpp"
#include "game/app_managers/m_sound.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/ui/uiw_main.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

std::string Shell(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  std::array<char, 256> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
  return out;
}

// What the start sequence has left on screen and in the speakers at a given moment.
struct Seen {
  bool mainWindowCurrent = false;
  float fadeAlpha = -1.f;
  engine::Color fadeColour;
  // The default music is the music source's looping clip; and it sounds.
  bool defaultMusicSet = false;
  bool defaultMusicPlaying = false;
};

Seen Look() {
  Seen seen;
  if (auto* ui = corvane::Managers::Resolve<corvane::UIManager>()) {
    corvane::UIWindow* current = ui->CurrentWindow().Value().Get();
    seen.mainWindowCurrent = current && &current->GetType() == &UIWMain::StaticType();
    seen.fadeAlpha = ui->FadeCanvasGroup()->alpha();
    seen.fadeColour = ui->FadeImage()->color();
  }
  if (auto* sound = corvane::Managers::Resolve<MSound>()) {
    engine::AudioSource* music = sound->_musicSource.Get();
    auto configured = sound->_soundsConfig->Music.find(MusicTypes::DefaultMusic);
    seen.defaultMusicSet = music && configured != sound->_soundsConfig->Music.end() &&
                           music->clip() == configured->second.Clip && music->loop();
    seen.defaultMusicPlaying = seen.defaultMusicSet && music->isPlaying();
  }
  return seen;
}

// Notes what the start sequence has done by the time it sets the publisher's SDK up, its last step.
class RecordingPublisherSdk final : public engine::PublisherSdk {
 public:
  void SetUp() override {
    ++calls;
    atSetUp = Look();
  }
  int calls = 0;
  Seen atSetUp;
};

// The catalogued managers not registered and the systems (of either scene) not initialised, by name.
std::string NotReady(GameApp& app, int& systemsSeen) {
  auto* container = corvane::ManagersContainer::Instance();
  if (!container) return "the manager container";
  std::string missing;
  for (const engine::TypeKey* type : container->CatalogedManagersTypes())
    if (!container->Resolve(*type)) missing += std::string(type->Name()) + " ";
  for (engine::Scene* scene : {&app.engine().activeScene(), &app.engine().persistentScene()})
    for (int i = 0; i < scene->rootCount(); ++i)
      for (corvane::BaseSystem* system : scene->GetRoot(i).GetComponentsDerivedInChildren<corvane::BaseSystem>(true)) {
        ++systemsSeen;
        if (!system->Initialized().Value()) missing += std::string(system->GetType().Name()) + " ";
      }
  return missing;
}

TEST(StartUp, HeadlessStartReachesTheMainMenuInTheDocumentedOrder) {
  engine::Log::SetConsoleEnabled(false);
  engine::LogCapture log;
  ScratchDir data("start");
  int initialisedAt = -1, menuAt = -1;
  auto sdk = std::make_unique<RecordingPublisherSdk>();
  RecordingPublisherSdk& publisher = *sdk;
  {
    GameApp app(HeadlessOptions(data.path()));
    // Installed for the app's run (it ends with it); the set-up is asked for in the start sequence.
    engine::PublisherSdk::Install(std::move(sdk));
    // Start-up is announced once everything before it is done and nothing after it has begun. The
    // probe then tints the fade, so that only a later step can have made it black again.
    Seen atInitialised;
    std::string notReady = "(never announced)";
    bool levelBuilt = false;
    int systemsSeen = 0;
    int sdkCallsAtInitialised = -1;
    engine::SubscriptionBag probes;
    probes += AppCore::AppInitialized().Subscribe([&](bool initialised) {
      if (!initialised) return;
      notReady = NotReady(app, systemsSeen);
      auto* world = corvane::Managers::Resolve<MWorld>();
      levelBuilt = world && world->CurrentLevel.Value();
      atInitialised = Look();
      sdkCallsAtInitialised = publisher.calls;
      if (auto* ui = corvane::Managers::Resolve<corvane::UIManager>()) ui->SetFadeColor(engine::Color(0.8f, 0.1f, 0.1f, 1.f));
    });
    ASSERT_TRUE(RunUntil(app, [&] {
      if (initialisedAt < 0 && AppCore::AppInitialized().Value()) initialisedAt = engine::Time::frameCount();
      return AtMainMenu();
    }, 10.0)) << "the main menu never showed";
    menuAt = engine::Time::frameCount();
    // The fade lifts over one second after the main window opens.
    EXPECT_GE(menuAt - initialisedAt, 55);
    // The level is built behind the menu (the scene's start-up switch).
    auto* world = corvane::Managers::Resolve<MWorld>();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->LevelLoaded.Value());
    EXPECT_TRUE(world->CurrentLevel.Value());
    // The loading screen is gone half a second after start-up completed.
    RunUntil(app, [] { return false; }, 0.6);
    EXPECT_EQ(app.engine().persistentScene().Find("LoadingScreen"), nullptr);
    // On a first start the music is made after the menu shows, and starts once it is.
    EXPECT_TRUE(RunUntil(app, [] { return Look().defaultMusicPlaying; }, 120.0)) << "the default music never started";

    EXPECT_EQ(notReady, "") << "not ready when start-up was announced";
    EXPECT_GT(systemsSeen, 0);
    EXPECT_TRUE(levelBuilt) << "no level behind the menu when start-up was announced";
    EXPECT_FALSE(atInitialised.mainWindowCurrent);
    EXPECT_EQ(atInitialised.fadeAlpha, 1.f);
    EXPECT_FALSE(atInitialised.defaultMusicSet);
    EXPECT_EQ(sdkCallsAtInitialised, 0) << "the SDK was set up before start-up was announced";
    // The SDK is set up once, last: by then the main window is open under a lifted fade (which may go
    // on swallowing taps for the frame it became clear in), later fades are black and the default
    // music is asked for (it sounds once made: on a first start, some frames later).
    EXPECT_EQ(publisher.calls, 1);
    const Seen& last = publisher.atSetUp;
    EXPECT_TRUE(last.mainWindowCurrent);
    EXPECT_EQ(last.fadeAlpha, 0.f);
    EXPECT_EQ(last.fadeColour, engine::Color(0.f, 0.f, 0.f, 1.f));
    EXPECT_TRUE(last.defaultMusicSet);
  }
  EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
  std::vector<std::string> sequence;
  for (const std::string& line : log.Lines())
    if (line.rfind("<b>[AppCore]:</b> Start sequence: ", 0) == 0) sequence.push_back(line.substr(34));
  EXPECT_EQ(sequence, (std::vector<std::string>{"preload done", "every manager registered", "every system initialised",
                                                "level built behind the menu", "application initialised",
                                                "main window open", "fade lifted",
                                                "music started, publisher SDK set up"}));

  // Every saved key is in the store, with its encoding (0 integer, 1 float, 2 text).
  std::string rows = Shell("sqlite3 '" + (data.path() / engine::PreferenceStore::kFileName).string() +
                           "' 'SELECT key, type, value FROM preferences ORDER BY key;'");
  for (const char* row : {"GamesPlayed|0|0", "Level|0|0", "LosesInARow|0|0", "Money|0|0", "RoundsPlayed|0|0",
                          "SoundEnabled|0|1", "TutorialCompleted|0|0", "VibrationEnabled|0|1", "WinsInARow|0|0"})
    EXPECT_NE(rows.find(row), std::string::npos) << row << " missing from:\n" << rows;
}

}  // namespace
}  // namespace game::e2e
