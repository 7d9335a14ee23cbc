#pragma once
// Game-service tests: an engine on the simulated clock, a file-backed preference store of its own in a
// fresh directory, the shipped content, and managers built whole (fields set before their lifecycle
// runs, as content builds them).

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "engine/content/asset_database.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/preference_store.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/modules/data/preferences.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_dynamic_difficulty.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {

namespace fs = std::filesystem;

class ServicesTest : public engine::testing::EngineTest {
 protected:
  ServicesTest() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("corvane-services-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_);
    OpenStore();
  }
  ~ServicesTest() override {
    corvane::Preferences::Install(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path storeFile() const { return dir_ / engine::PreferenceStore::kFileName; }
  engine::PreferenceStore& store() { return corvane::Preferences::Store(); }
  // What the file holds now, read through a store of its own: what the next run would find if the
  // process were killed at this point.
  std::unique_ptr<engine::PreferenceStore> ReadFile() const {
    return std::make_unique<engine::PreferenceStore>(storeFile());
  }

  engine::AssetDatabase& assets() { return assets_; }

  // A live object carrying a new M, set up by `setup` before its lifecycle runs.
  template <class M>
  M& Make(const std::string& name, const std::function<void(M&)>& setup = {}) {
    auto object = std::make_unique<engine::SceneObject>(name);
    M& m = object->AddComponent<M>();
    if (setup) setup(m);
    engine().activeScene().Adopt(std::move(object));
    return m;
  }

  // MConfig over the shipped assets, with the level list optionally replaced.
  game::MConfig& MakeConfig(engine::AssetRef<game::LevelsConfig> levels = nullptr) {
    auto shipped = assets_.Load<game::LevelsConfig>("configs/levels.asset.json");
    return Make<game::MConfig>("MConfig", [&](game::MConfig& c) {
      c.SetDevConfig(assets_.Load<game::DevConfig>("configs/dev.asset.json"));
      c.SetCoreConfig(assets_.Load<game::CoreConfig>("configs/core.asset.json"));
      c.SetLevelsConfig(levels ? levels : shipped);
      c.SetCurvesConfig(assets_.Load<game::CurvesConfig>("configs/curves.asset.json"));
    });
  }
  game::MData& MakeData() { return Make<game::MData>("MData"); }
  game::MWorld& MakeWorld() { return Make<game::MWorld>("MWorld"); }

  // The registered manager of type M (the test fails when there is none).
  template <class M>
  M& Registered() {
    M* m = corvane::Managers::Resolve<M>();
    EXPECT_NE(m, nullptr);
    return *m;
  }

 private:
  fs::path dir_;
  engine::AssetDatabase assets_;

  void OpenStore() {
    corvane::Preferences::Install(nullptr);
    corvane::Preferences::Install(std::make_unique<engine::PreferenceStore>(storeFile()));
  }
};

}  // namespace gametest
