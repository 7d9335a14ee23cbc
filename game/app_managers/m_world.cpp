#include "game/app_managers/m_world.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/instantiate.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/configs/camera_config.hpp"
#include "game/configs/core_config.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_check.hpp"

namespace game {

engine::Task<> MWorld::ManagerInitialization() {
  LevelLoaded = false;
  const SetUp stillOurs = CurrentSetUp();
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (!stillOurs) co_return;
  data_ = data;
  MConfig* config = co_await corvane::Managers::ResolveAsync<MConfig>();
  if (!stillOurs) co_return;
  config_ = config;
  levelsConfig_ = config_ ? config_->Levels() : nullptr;
}

engine::Task<> MWorld::ClearLevel() {
  LevelLoaded = false;
  if (LevelData* level = currentLevelObject_.Get()) {
    // Out of play at once, though the engine removes it only at the end of the frame: its guards must
    // not be placed on the next level's mesh, nor be seen by its checks, in the meantime.
    level->gameObject().SetActive(false);
    engine::Engine::Destroy(level->gameObject());
  }
  co_return;
}

engine::AssetRef<engine::Template> MWorld::GetLevel(int levelIndex) {
  if (levelIndex < 0) {
    LogError("level index is less than 0!");
    throw std::out_of_range("level index " + std::to_string(levelIndex) + " is less than 0");
  }
  if (!levelsConfig_) throw std::logic_error("MWorld has no LevelsConfig: MConfig did not register");
  const LevelsConfig& cfg = *levelsConfig_;
  const auto n = static_cast<std::int64_t>(cfg.Levels.size());
  const std::string mode(engine::EnumName(cfg.WhenAllLevelsCompletedChoose));
  auto outOfRange = [&](const std::string& why) {
    return std::out_of_range("no level for progress " + std::to_string(levelIndex) + ": " + why);
  };
  if (n == 0) throw outOfRange("the level list is empty");

  std::int64_t index = levelIndex;
  if (index >= n) {
    const std::int64_t x = cfg.Interval.x, y = cfg.Interval.y;
    if (cfg.UsesInterval() && !cfg.IntervalFitsLevels())
      throw outOfRange("Interval (" + std::to_string(x) + ", " + std::to_string(y) + ") of " + mode +
                       " leaves the level list of " + std::to_string(n));
    switch (cfg.WhenAllLevelsCompletedChoose) {
      case OnAllCompletedChoose::RandomFromAll:
        index = engine::Random::Range(0, static_cast<int>(n));
        break;
      case OnAllCompletedChoose::LoopAll:
        index = index % n;
        break;
      case OnAllCompletedChoose::RandomFromInterval:
        index = engine::Random::Range(static_cast<int>(x), static_cast<int>(y) + 1);
        break;
      case OnAllCompletedChoose::LoopInterval:
        index = x + (index - n) % (y - x + 1);
        break;
      default:
        throw std::out_of_range("unknown WhenAllLevelsCompletedChoose value " +
                                std::to_string(static_cast<int>(cfg.WhenAllLevelsCompletedChoose)));
    }
  }
  if (index < 0 || index >= n)
    throw outOfRange("index " + std::to_string(index) + " is outside the level list of " + std::to_string(n));
  engine::AssetRef<engine::Template> level = cfg.Levels[static_cast<std::size_t>(index)];
  if (!level) throw std::logic_error("level " + std::to_string(index) + " of the level list names no template");
  return level;
}

bool MWorld::CameraRefused() {
  const corvane::ManagersContainer* container = corvane::ManagersContainer::Instance();
  if (!container || corvane::Managers::Resolve<MCamera>()) return false;
  const auto& catalog = container->CatalogedManagersTypes();
  return std::find(catalog.begin(), catalog.end(), &MCamera::StaticType()) != catalog.end();
}

engine::Task<> MWorld::LoadLevel() {
  lastLoadFailed_ = true;
  co_await ClearLevel();
  LevelReloading.Execute();
  if (!data_) throw std::logic_error("MWorld cannot load a level: MData did not register");
  engine::AssetRef<engine::Template> level;
  const int progress = data_->Level.Value();
  try {
    level = GetLevel(progress);
  } catch (const std::out_of_range&) {
    if (progress >= 0) throw;
    // A damaged or hand-edited store must not stop every later start: GetLevel has reported the value,
    // and the progress restarts (and is saved) at the first level.
    LogWarning("saved level " + std::to_string(progress) + " is below 0: starting at level 0");
    data_->Level = 0;
    level = GetLevel(0);
  }

  // The new level's guards place their agents as they are created: on no mesh rather than on the old
  // level's, which may not reach where they stand; its own mesh, built below, places them all.
  engine::NavMesh::Clear();
  engine::SceneObject& root = engine::Instantiate(*level, levelsConfig_->LevelSpawnPosition, engine::math::Identity());
  LevelData* levelData = root.GetComponent<LevelData>();
  if (!levelData) {
    engine::Engine::Destroy(root);
    throw std::logic_error("level template " + level->contentPath() + " has no LevelData at its root");
  }
  // A level the game cannot play is refused whole: its problems are reported, nothing of it stays, and
  // the caller (the start sequence, the menu) goes on without a level.
  // Rope shots are checked as the player makes them: the rope's reach, aimed from the scene's camera (a
  // fresh config's camera when the scene has none).
  const CoreConfig defaultCore;
  const CameraConfig defaultCamera;
  const CoreConfig* core = config_ ? config_->Core() : nullptr;
  const MCamera* camera = corvane::Managers::Resolve<MCamera>();
  const CameraConfig* cameraConfig = camera ? camera->Config() : nullptr;
  const ShotReach reach = ShotReach::Of(core ? *core : defaultCore, cameraConfig ? *cameraConfig : defaultCamera);
  std::vector<std::string> problems = LevelCheck::CheckLevel(root, reach);
  // A scene whose camera manager could not start (it names no config or camera) follows no hero.
  if (CameraRefused()) problems.push_back("MCamera did not register: no camera would follow the hero (see its error line)");
  if (!problems.empty()) {
    const std::string where = level->contentPath().empty() ? root.GetName() : level->contentPath();
    for (const std::string& problem : problems) LogError("Level " + where + " refused: " + problem);
    root.SetActive(false);
    engine::Engine::Destroy(root);
    engine::NavMesh::Clear();
    currentLevelObject_.Reset();
    CurrentLevel = engine::Ref<LevelData>();
    co_return;
  }
  currentLevelObject_ = engine::Ref<LevelData>(levelData);
  // Agents of the level walk on a mesh of its own static geometry. A level without walkable ground
  // (an error line names it) keeps playing without navigation, not on the previous level's mesh.
  if (!engine::NavMesh::Build(root)) engine::NavMesh::Clear();
  CurrentLevel = engine::Ref<LevelData>(levelData);
  co_await FillLevel();
  lastLoadFailed_ = false;
  LevelLoaded = true;
}

}  // namespace game
