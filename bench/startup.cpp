// Headless start-up of the real content: from nothing to the main menu (start-up complete, the main
// window current, the fade lifted), and the frames it takes on the simulated clock; then on to the frame
// the default music starts in. Each from a data directory as a player's first start finds it (empty) and
// as every later start does (the saved progress and the cached music of a previous run).
//
// The music bed alone: made in one go (what a start without a cache does over its frames) and read back
// from the cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/app_core.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_core/main_menu_state.hpp"
#include "game/app_managers/m_sound.hpp"
#include "game/audio/clip_cache.hpp"
#include "game/audio/music_bed.hpp"
#include "game/audio/sound_recipes.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxFrames = 3600;

// The shipped bed (content/sounds/music_bed.asset.json).
const game::MusicParameters kShippedMusic{78.f, 32, 174.61f, 0.35f, 7};

// A data directory of this process, emptied on request and removed at exit.
class DataDir {
 public:
  explicit DataDir(const std::string& tag)
      : path_(fs::temp_directory_path() / ("corvane-bench-" + tag + "-" + std::to_string(::getpid()))) {
    Empty();
  }
  ~DataDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  void Empty() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool MusicPlaying() {
  auto* sound = corvane::Managers::Resolve<game::MSound>();
  engine::AudioSource* music = sound ? sound->_musicSource.Get() : nullptr;
  return music && music->isPlaying();
}

enum class Until { MainMenu, MusicPlays };
enum class Data { Cold, Warm };

// One start, timed from constructing the game to the frame that reaches `until`; teardown untimed.
void Start(benchmark::State& state, Until until, Data data) {
  engine::Log::SetConsoleEnabled(false);
  DataDir dir(data == Data::Cold ? "cold" : "warm");
  game::GameOptions o;
  o.dataDir = dir.path().string();
  if (data == Data::Warm) {
    // A previous run that played its music: progress saved, the bed cached.
    auto app = std::make_unique<game::GameApp>(o);
    for (int f = 0; !MusicPlaying() && f < 20 * kMaxFrames; ++f) app->engine().Step();
  }
  int frames = 0;
  // Where the time goes, summed over the iterations: constructing the game (preference store, loading
  // scene), the frames up to "application initialised" (the game scene's content, managers, the level
  // behind the menu), and the rest (the main window, the one-second fade; the music, when waited for).
  using Clock = std::chrono::steady_clock;
  double constructMs = 0, initialiseMs = 0, restMs = 0;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    if (data == Data::Cold) {
      state.PauseTiming();
      dir.Empty();
      state.ResumeTiming();
    }
    const Clock::time_point t0 = Clock::now();
    auto app = std::make_unique<game::GameApp>(o);
    const Clock::time_point t1 = Clock::now();
    Clock::time_point t2 = t1;
    frames = 0;
    const auto reached = [&] { return until == Until::MainMenu ? game::AtMainMenu() : MusicPlaying(); };
    while (!reached() && frames < 20 * kMaxFrames) {
      app->engine().Step();
      ++frames;
      if (t2 == t1 && game::AppCore::AppInitialized().Value()) t2 = Clock::now();
    }
    const Clock::time_point t3 = Clock::now();
    constructMs += ms(t1 - t0);
    initialiseMs += ms(t2 - t1);
    restMs += ms(t3 - t2);
    if (!reached()) state.SkipWithError("never reached");
    state.PauseTiming();
    app.reset();  // teardown is not part of start-up
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["construct_ms"] = constructMs / n;
  state.counters["initialise_ms"] = initialiseMs / n;
  state.counters["rest_ms"] = restMs / n;
  state.counters["frames"] = frames;
  // Most of the frames to the menu are the one-second fade: simulated time, not work.
  state.counters["simulated_s"] = frames / 60.0;
}

void BM_HeadlessStartToMainMenu(benchmark::State& state) { Start(state, Until::MainMenu, Data::Cold); }
void BM_HeadlessStartToMainMenuWarm(benchmark::State& state) { Start(state, Until::MainMenu, Data::Warm); }
void BM_HeadlessStartUntilMusicPlays(benchmark::State& state) { Start(state, Until::MusicPlays, Data::Cold); }
void BM_HeadlessStartUntilMusicPlaysWarm(benchmark::State& state) { Start(state, Until::MusicPlays, Data::Warm); }
BENCHMARK(BM_HeadlessStartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HeadlessStartToMainMenuWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HeadlessStartUntilMusicPlays)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeadlessStartUntilMusicPlaysWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MusicBedSynthesis(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game::MusicBed::Make(kShippedMusic));
}
BENCHMARK(BM_MusicBedSynthesis)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MusicBedFromCache(benchmark::State& state) {
  DataDir dir("cache");
  game::ClipCache cache(dir.path());
  game::MusicBedSynthesis synthesis(kShippedMusic);
  synthesis.Run(std::chrono::steady_clock::time_point::max());
  const std::string name = "sounds/music_bed.asset.json";
  cache.Store(name, synthesis.description(), synthesis.TakeSamples());
  for (auto _ : state) {
    auto samples = cache.Load(name, game::MusicBedSynthesis(kShippedMusic).description());
    if (!samples) state.SkipWithError("cache miss");
    benchmark::DoNotOptimize(samples);
  }
}
BENCHMARK(BM_MusicBedFromCache)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

namespace {

// The shipped effects (content/sounds/*.asset.json), made at load.
void BM_SoundEffectsSynthesis(benchmark::State& state) {
  using game::SynthSound;
  const std::pair<SynthSound, game::SynthParameters> shipped[] = {
      {SynthSound::Click, {1.0f, 1.f, 0.45f, 11}},  {SynthSound::Shot, {0.9f, 1.f, 0.6f, 23}},
      {SynthSound::Jump, {1.0f, 1.f, 0.55f, 5}},    {SynthSound::RopeSwoosh, {1.1f, 0.9f, 0.55f, 3}},
      {SynthSound::WinSting, {1.f, 1.f, 0.6f, 2}}, {SynthSound::LoseSting, {1.f, 1.f, 0.6f, 4}}};
  for (auto _ : state)
    for (const auto& [sound, parameters] : shipped) benchmark::DoNotOptimize(game::SoundRecipes::Make(sound, parameters));
}
BENCHMARK(BM_SoundEffectsSynthesis)->Unit(benchmark::kMillisecond);

}  // namespace
