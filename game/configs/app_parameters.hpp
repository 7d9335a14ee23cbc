#pragma once
// Start-up switches set in the game scene. `LoadLevelInMenu`: the level is built behind the main menu at
// start-up (and after each round), instead of only when a round is launched.

#include "engine/core/fields.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace game {

class AppParameters final : public corvane::MBWithLog {
  ENGINE_OBJECT(AppParameters, corvane::MBWithLog)

 public:
  // Copied from the scene's value when its object is created; read by the start sequence, the main
  // window, the round launch and the return to the menu. The switch belongs to the engine run: each run
  // starts with it off (false between runs, where setting it throws std::logic_error).
  static bool LoadLevelInMenu();
  static void SetLoadLevelInMenu(bool on);

  void OnCreate() override { SetLoadLevelInMenu(_loadLevelInMenu); }
  void VisitFields(engine::FieldVisitor& v) override { v.Field("_loadLevelInMenu", _loadLevelInMenu); }

 private:
  bool _loadLevelInMenu = false;
};

}  // namespace game
