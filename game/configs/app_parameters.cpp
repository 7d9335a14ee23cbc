/*
 * Keeps the start-up switch in state tied to the engine run, not in a plain static that would
 * outlive it.
 */
#include "game/configs/app_parameters.hpp"

#include "engine/core/run_state.hpp"

namespace game {

namespace {
struct Switches {
  bool loadLevelInMenu = false;
};
}  // namespace

// Read also works between runs and then yields the default, false; the setter's Get needs a run.
bool AppParameters::LoadLevelInMenu() { return engine::RunState<Switches>::Read().loadLevelInMenu; }
void AppParameters::SetLoadLevelInMenu(bool on) { engine::RunState<Switches>::Get().loadLevelInMenu = on; }

}  // namespace game
