/*
 * Refuses registration at start-up unless the dev, core and levels configs are set, logging each
 * one that is not; the curves config is a field too but is not checked.
 */
#include "game/app_managers/m_config.hpp"

namespace game {

void MConfig::VisitFields(engine::FieldVisitor& v) {
  Manager::VisitFields(v);
  v.Field("_devConfig", devConfig_);
  v.Field("_coreConfig", coreConfig_);
  v.Field("_levelsConfig", levelsConfig_);
  v.Field("_curvesConfig", curvesConfig_);
}

engine::Task<> MConfig::ManagerInitialization() {
  // Every check runs, so one start-up shows every missing asset.
  bool missing = false;
  if (!devConfig_) {
    LogError("DevConfig is not stated");
    missing = true;
  }
  if (!coreConfig_) {
    LogError("CoreConfig is not stated");
    missing = true;
  }
  if (!levelsConfig_) {
    LogError("LevelsConfig is not stated");
    missing = true;
  }
  if (missing) {
    LogError("Couldn't initialize due to errors");
    AbortRegistration();
  }
  // Nothing here waits, so this is no coroutine and returns a finished task.
  return engine::Task<>::Completed();
}

}  // namespace game
