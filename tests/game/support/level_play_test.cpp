/*
 * Finds a level's index in the shipped level list by its content path, reading the list anew at
 * each call; a list that fails to load also gives -1.
 */
#include "tests/game/support/level_play_test.hpp"

#include "engine/content/asset_database.hpp"
#include "game/configs/levels_config.hpp"

namespace gametest {

int LevelPlayTest::ProgressOf(const std::string& path) {
  engine::AssetDatabase assets;
  const auto levels = assets.Load<game::LevelsConfig>("configs/levels.asset.json");
  if (!levels) return -1;
  for (size_t i = 0; i < levels->Levels.size(); ++i)
    if (levels->Levels[i] && levels->Levels[i]->contentPath() == path) return static_cast<int>(i);
  return -1;
}

}  // namespace gametest
