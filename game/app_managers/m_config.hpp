#pragma once
// MConfig: holds the general configuration assets and hands them to whoever needs a value. It refuses
// to register while a required asset is missing, so nothing that waits for it starts with a broken
// configuration. Callers read the properties when they need a value: nothing is copied at start.

#include "engine/async/task.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/configs/core_config.hpp"
#include "game/configs/curves_config.hpp"
#include "game/configs/dev_config.hpp"
#include "game/configs/levels_config.hpp"

namespace game {

class MConfig final : public corvane::Manager<MConfig> {
  ENGINE_OBJECT(MConfig, corvane::Manager<MConfig>)

 public:
  DevConfig* Dev() const { return devConfig_.get(); }
  CoreConfig* Core() const { return coreConfig_.get(); }
  LevelsConfig* Levels() const { return levelsConfig_.get(); }

  // Set before the manager is enabled (content does it through the fields).
  void SetDevConfig(engine::AssetRef<DevConfig> c) { devConfig_ = std::move(c); }
  void SetCoreConfig(engine::AssetRef<CoreConfig> c) { coreConfig_ = std::move(c); }
  void SetLevelsConfig(engine::AssetRef<LevelsConfig> c) { levelsConfig_ = std::move(c); }
  void SetCurvesConfig(engine::AssetRef<CurvesConfig> c) { curvesConfig_ = std::move(c); }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;

 private:
  engine::AssetRef<DevConfig> devConfig_;
  engine::AssetRef<CoreConfig> coreConfig_;
  engine::AssetRef<LevelsConfig> levelsConfig_;
  // Optional: no property, nothing reads it.
  engine::AssetRef<CurvesConfig> curvesConfig_;
};

}  // namespace game
