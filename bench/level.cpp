// One MWorld::LoadLevel of the largest shipped level: destroy the previous level, instantiate the
// template, build its navigation mesh. "Cold" is a first load in a fresh engine (the mesh is
// voxelised); "Warm" loads the same level again, which reuses the mesh built for the same geometry.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "engine/content/asset_database.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/navigation_world.hpp"
#include "framework/modules/data/preferences.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_world.hpp"

namespace {

// An engine with the three managers a load needs, over the shipped content, progress on the last level
// of the list (the largest).
struct World {
  engine::Engine engine;
  engine::AssetDatabase assets;
  game::MWorld* world = nullptr;
  int levelObjects = 0;

  World() {
    corvane::Preferences::Install(nullptr);  // memory only
    auto levels = assets.Load<game::LevelsConfig>("configs/levels.asset.json");
    if (!levels || levels->Levels.empty()) throw std::runtime_error("shipped levels missing");
    int largest = 0;
    for (std::size_t i = 0; i < levels->Levels.size(); ++i)
      if (levels->Levels[i]->objectCount() > levels->Levels[static_cast<std::size_t>(largest)]->objectCount())
        largest = static_cast<int>(i);
    levelObjects = levels->Levels[static_cast<std::size_t>(largest)]->objectCount();

    auto data = std::make_unique<engine::SceneObject>("MData");
    game::MData& d = data->AddComponent<game::MData>();
    engine.activeScene().Adopt(std::move(data));
    d.Level = largest;
    auto config = std::make_unique<engine::SceneObject>("MConfig");
    game::MConfig& c = config->AddComponent<game::MConfig>();
    c.SetDevConfig(assets.Load<game::DevConfig>("configs/dev.asset.json"));
    c.SetCoreConfig(assets.Load<game::CoreConfig>("configs/core.asset.json"));
    c.SetLevelsConfig(levels);
    engine.activeScene().Adopt(std::move(config));
    auto w = std::make_unique<engine::SceneObject>("MWorld");
    world = &w->AddComponent<game::MWorld>();
    engine.activeScene().Adopt(std::move(w));
  }
  void Load() {
    engine::Task<> t = world->LoadLevel();
    if (!t.IsCompletedSuccessfully()) throw std::runtime_error("LoadLevel did not complete");
  }
};

void BM_LoadLevelLargestCold(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  int objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    objects = w->levelObjects;
    state.ResumeTiming();
    w->Load();
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = objects;
}
BENCHMARK(BM_LoadLevelLargestCold)->Unit(benchmark::kMillisecond);

void BM_LoadLevelLargestWarm(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  World w;
  w.Load();
  w.engine.Step();
  for (auto _ : state) {
    w.Load();
    state.PauseTiming();
    w.engine.Step();  // the previous level goes at the end of the frame
    state.ResumeTiming();
  }
  state.counters["objects"] = w.levelObjects;
  state.counters["meshReuses"] = engine::NavigationWorld::Get().reuseCount();
}
BENCHMARK(BM_LoadLevelLargestWarm)->Unit(benchmark::kMillisecond);

}  // namespace
