#pragma once
// MWorld: builds the level to play. It picks the template from the saved progress and the level list,
// destroys the previous level, instantiates the new one at the spawn position (its navigation mesh is
// built from its static geometry then) and announces the change through its observable values.

#include "engine/async/task.hpp"
#include "engine/content/template.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/level/level_data.hpp"

namespace game {

class CPlayer;
class MConfig;
class MData;
class LevelsConfig;

class MWorld final : public corvane::Manager<MWorld> {
  ENGINE_OBJECT(MWorld, corvane::Manager<MWorld>)

 public:
  // The hero of the current level, set by the hero's system when the hero registers.
  engine::ObservableValue<engine::Ref<CPlayer>> Player;
  // The level built last; replaced at each load, not cleared when a level is destroyed. Objects that
  // must go with the level (ropes, dropped guns) are parented to it.
  engine::ObservableValue<engine::Ref<LevelData>> CurrentLevel;
  // True while a freshly built level waits for its round.
  engine::ObservableValue<bool> LevelLoaded;
  // During each load: the old level is scheduled for removal, the new one not built yet.
  engine::CommandStream<> LevelReloading;

  // Builds the level for the current progress value. Fails (std::out_of_range) when the level list
  // gives no template for it, and (std::logic_error) when MData or MConfig never registered. A level
  // the game cannot play (see LevelCheck) is refused: one error line per problem, no level afterwards
  // (CurrentLevel empty, LevelLoaded false), and the task completes.
  engine::Task<> LoadLevel();
  // The last load began and built no level (it was refused, or it failed): the menu offers to try again.
  bool LastLoadFailed() const { return lastLoadFailed_; }
  // The template for a progress index; see LevelsConfig for the modes past the end of the list.
  engine::AssetRef<engine::Template> GetLevel(int levelIndex);
  engine::Task<> ClearLevel();
  // Runs after a level is instantiated; nothing to add yet.
  engine::Task<> FillLevel() { return engine::Task<>::Completed(); }

 protected:
  engine::Task<> ManagerInitialization() override;

 private:
  // An MCamera is in the scene but never registered.
  static bool CameraRefused();

  MData* data_ = nullptr;
  MConfig* config_ = nullptr;
  LevelsConfig* levelsConfig_ = nullptr;
  engine::Ref<LevelData> currentLevelObject_;
  bool lastLoadFailed_ = false;
};

}  // namespace game
