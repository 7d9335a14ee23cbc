#include "game/app_core/game_app.hpp"

#include <stdexcept>

#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/sdl_mixer_audio_backend.hpp"
#include "engine/content/asset_database.hpp"
#include "engine/content/content_root.hpp"
#include "engine/content/scene_loader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/platform/haptics.hpp"
#include "engine/platform/preference_auto_save.hpp"
#include "engine/platform/preference_store.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_url_opener.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/sdl_haptics.hpp"
#include "engine/platform/sdl_url_opener.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/ui/ui_renderer.hpp"
#include "framework/modules/data/preferences.hpp"
#include "game/app_core/app_core.hpp"
#include "game/app_core/app_loader.hpp"
#include "game/app_core/cocoon_surface.hpp"
#include "game/audio/clip_synthesis.hpp"
#include "game/debug/enemy_debug_view.hpp"

namespace game {

GameApp::GameApp(const GameOptions& options) : options_(options) {
  if (!options_.logFile.empty()) {
    fileLog_ = std::make_shared<engine::FileLogSink>(options_.logFile);
    if (!fileLog_->IsOpen()) throw std::runtime_error("cannot open the log file '" + options_.logFile + "'");
    engine::Log::AddSink(fileLog_);
  }
  if (options_.seed) engine::Random::Seed(*options_.seed);

  std::filesystem::path content =
      options_.contentDir.empty() ? engine::ContentRoot::DefaultDir() : options_.contentDir;
  if (!std::filesystem::is_directory(content))
    throw std::runtime_error("the content folder '" + content.string() + "' does not exist");

  // The saved progress first: everything after may read it.
  std::filesystem::path dataDir;
  if (options_.dataDir == "memory") {
    corvane::Preferences::Install(std::make_unique<engine::PreferenceStore>());
  } else {
    std::filesystem::path dir = engine::PreferenceStore::DataDirectory(options_.dataDir, kOrganisation, kApplication);
    dataDir = dir;
    if (dir.empty()) {
      engine::Log::Warning("No data directory: progress is kept in memory only for this run.");
      corvane::Preferences::Install(std::make_unique<engine::PreferenceStore>());
    } else {
      corvane::Preferences::Install(std::make_unique<engine::PreferenceStore>(dir / engine::PreferenceStore::kFileName));
    }
  }
  if (options_.preparePreferences) options_.preparePreferences(corvane::Preferences::Store());

  engine::EngineOptions eo;
  eo.simulatedClock = options_.headless || options_.simulatedClock;
  engine_ = std::make_unique<engine::Engine>(eo);
  engine::AppSettings::Current().SetNetworkProbe(options_.networkProbe);
  InstallCocoonSurface();
  EnemyDebugView::ShowAtStart(options_.showEnemyDebugView);
  // The music is made after the menu shows, over frames, and kept beside the saved progress.
  ClipSynthesisOptions synthesis;
  if (!dataDir.empty()) synthesis.cacheDirectory = dataDir / "clip-cache";
  ClipSynthesis::Install(std::move(synthesis));

  if (!options_.headless || options_.offscreenRendering) {
    engine::WindowOptions wo;
    wo.width = options_.width;
    wo.height = options_.height;
    wo.offscreen = options_.headless;
    window_ = engine::Window::Open(wo);
    pipeline_ = std::make_unique<engine::RenderPipeline>();
    ui_ = std::make_unique<engine::UiRenderer>(*pipeline_);
    // Headless runs draw only the frames they capture.
    pipeline_->Attach(*engine_, !options_.headless);
    window_->Attach(*engine_);
    // Capped from the first frame, not only once start-up sets it: a loading screen that never goes
    // (content that cannot start) must not spin at whatever rate the machine allows.
    if (!options_.headless) window_->SetTargetFrameRate(AppCore::TARGET_FRAME_RATE);
  } else {
    engine::Screen::SetSize(options_.width, options_.height);
  }

  if (options_.headless) {
    // Nothing real is touched headless: recorded sounds, vibrations and addresses.
    engine::Audio::SetBackend(std::make_unique<engine::NullAudioBackend>());
    engine::Haptics::Install(std::make_unique<engine::RecordingHaptics>());
    engine::UrlOpener::Install(std::make_unique<engine::RecordingUrlOpener>());
  } else {
    if (auto mixer = engine::SdlMixerAudioBackend::Open()) engine::Audio::SetBackend(std::move(mixer));
    engine::Haptics::Install(std::make_unique<engine::SdlHaptics>());
    engine::UrlOpener::Install(std::make_unique<engine::SdlUrlOpener>());
  }

  // Progress is never lost: written at the end of every frame that changed it, and whenever the app may
  // be about to die.
  autoSave_ = std::make_unique<engine::PreferenceAutoSave>(*engine_, corvane::Preferences::Store());
  windowEvents_ = engine::WindowEvents::Subscribe([this](engine::WindowEvent e) {
    if (e == engine::WindowEvent::FocusLost || e == engine::WindowEvent::EnteredBackground ||
        e == engine::WindowEvent::Quit)
      SaveProgress();
  });

  assets_ = std::make_unique<engine::AssetDatabase>(content);
  engine::content::InstallSceneLoader(*engine_, *assets_);
  if (!engine_->LoadScene(options_.firstScene))
    throw std::runtime_error("the first scene '" + options_.firstScene + "' could not be loaded (see the log)");
}

GameApp::~GameApp() {
  engine::WindowEvents::Raise(engine::WindowEvent::Quit);
  engine::WindowEvents::Unsubscribe(windowEvents_);
  // Objects go while every service they may call is still installed.
  autoSave_.reset();
  engine_.reset();
  ui_.reset();
  pipeline_.reset();
  // The audio backend, haptics and address opener went with the engine's session.
  window_.reset();
  SaveProgress();
  corvane::Preferences::Install(nullptr);
  if (fileLog_) engine::Log::RemoveSink(fileLog_.get());
}

void GameApp::SaveProgress() { corvane::Preferences::Store().Save(); }

std::string GameApp::StartFailure() const {
  // The loading screen lives in the persistent scene until start-up completes; after a failure for good.
  const AppLoader* loader = engine_->persistentScene().FindComponent<AppLoader>();
  return loader ? loader->startFailure() : std::string();
}

int GameApp::ReportEnd() const {
  const std::string ran = "Ran " + std::to_string(engine::Time::frameCount()) + " frames (" +
                          std::to_string(engine::Time::realtimeSinceStartup()) + " s); ";
  const std::string failure = StartFailure();
  if (!failure.empty()) {
    engine::Log::Info(ran + "the game could not start: " + failure);
    return 1;
  }
  if (AppCore::AppInitialized().Value()) {
    engine::Log::Info(ran + "start-up complete.");
    return 0;
  }
  if (engine_->stopRequested()) {
    engine::Log::Info(ran + "quit while loading, before start-up completed.");
    return 0;
  }
  engine::Log::Info(ran + "start-up NOT complete.");
  return 1;
}

bool GameApp::Screenshot(const std::string& path) {
  if (!pipeline_) {
    engine::Log::Error("Screenshot '" + path + "' not taken: this run has no rendering (headless without --screenshot)");
    return false;
  }
  // After presenting, the back buffer holds nothing defined: draw the frame to capture.
  pipeline_->RenderFrame();
  return engine::Screenshot::Capture(path);
}

}  // namespace game
