/*
 * Builds the playable content of a directory tree in memory and runs the level, hero and camera
 * checks on it. A first pass collects file paths by suffix, and a second loads the asset files to
 * learn which levels are played and how far the rope reaches. Only then can the templates be
 * checked, since both results decide what is tested and against what. Problems are added to the
 * caller's diagnostics under the content path, and the return value counts the templates and
 * scenes examined, faulty or not.
 */
#include "game/level/game_content_check.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/scene_description.hpp"
#include "engine/content/template.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/components/c_player.hpp"
#include "game/configs/camera_config.hpp"
#include "game/configs/core_config.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_check.hpp"

namespace game {
namespace fs = std::filesystem;

namespace {

// Matches the exact type at the root only; derived types and child objects do not count.
bool RootCarries(const engine::Template& t, const engine::TypeKey& type) {
  const auto& components = t.root().components;
  return std::any_of(components.begin(), components.end(),
                     [&](const engine::PrototypeComponent& c) { return c.type == &type; });
}

}  // namespace

int CheckGameContent(const fs::path& dir, engine::ContentDiagnostics& errors) {
  std::error_code ec;
  // A path that is missing or no directory counts as nothing to check and adds no error. The error
  // code overload keeps the file system from throwing.
  if (!fs::is_directory(dir, ec)) return 0;
  engine::AssetDatabase assets(dir);
  std::vector<std::string> templates, scenes;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    auto endsWith = [&](const char* s) {
      const std::string suffix(s);
      // The name must be longer than the suffix, so a file called just ".prefab.json" is passed
      // over.
      return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".prefab.json")) templates.push_back(assets.root().ContentPathOf(it->path()));
    if (endsWith(".scene.json")) scenes.push_back(assets.root().ContentPathOf(it->path()));
  }
  // Directory iteration has no specified order; sorting makes the report come out the same on each
  // run.
  std::sort(templates.begin(), templates.end());
  std::sort(scenes.begin(), scenes.end());
  std::vector<std::string> assetFiles;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // 11 is the length of ".asset.json".
    if (name.size() > 11 && name.compare(name.size() - 11, 11, ".asset.json") == 0)
      assetFiles.push_back(assets.root().ContentPathOf(it->path()));
  }
  // The levels the game plays are those of a level list; other templates with a LevelData (test ranges)
  // are not played and not checked.
  std::vector<const engine::Template*> played;
  // The rope's reach the levels are checked against: the tree's CoreConfig and CameraConfig (the game
  // loads one of each), as the player aims.
  std::shared_ptr<const CoreConfig> core = std::make_shared<CoreConfig>();
  // Both configs start with their class defaults, so a tree without such an asset can still be
  // checked.
  std::shared_ptr<const CameraConfig> camera = std::make_shared<CameraConfig>();
  for (const std::string& path : assetFiles) {
    engine::ContentDiagnostics ignored;
    auto asset = assets.LoadAsset(path, engine::TypeKeyOf<engine::Asset>(), ignored);
    if (auto c = std::dynamic_pointer_cast<CoreConfig>(asset)) core = c;
    if (auto c = std::dynamic_pointer_cast<CameraConfig>(asset)) camera = c;
    auto list = std::dynamic_pointer_cast<LevelsConfig>(asset);
    if (!list) continue;
    // Empty entries are skipped here, as they hold no template to check.
    for (const auto& level : list->Levels)
      if (level) played.push_back(level.get());
  }

  const ShotReach reach = ShotReach::Of(*core, *camera);

  // Instances live in a scratch engine of their own; what they log on the way is not the report.
  engine::LogCapture quiet;
  // Declared after the log capture and so destroyed before it, which keeps messages from the
  // engine's teardown captured too.
  engine::Engine scratch;
  int checked = 0;
  for (const std::string& path : templates) {
    engine::ContentDiagnostics ignored;  // load errors are the content check's own report
    auto tmpl = std::dynamic_pointer_cast<engine::Template>(assets.LoadAsset(path, engine::TypeKeyOf<engine::Template>(), ignored));
    // A file that yields no template is skipped and not counted.
    if (!tmpl) continue;
    // Compares addresses, so a template counts as played only if the database returns the very
    // object the level list refers to.
    const bool level = std::find(played.begin(), played.end(), tmpl.get()) != played.end();
    const bool hero = RootCarries(*tmpl, CPlayer::StaticType());
    if (!level && !hero) continue;
    ++checked;
    engine::SceneObject& root = engine::Instantiate(*tmpl);
    std::vector<std::string> problems;
    // A played level whose root also carries a CPlayer gets the level check alone.
    if (level)
      problems = LevelCheck::CheckLevel(root, reach);
    else
      LevelCheck::CheckHero(root, problems);
    for (const std::string& p : problems) errors.Add(path, "", p);
    // Removed at once, so that the next template is not built beside this one.
    engine::Engine::DestroyNow(root);
  }
  for (const std::string& path : scenes) {
    engine::ContentDiagnostics ignored;
    auto scene = std::dynamic_pointer_cast<engine::SceneDescription>(
        assets.LoadAsset(path, engine::TypeKeyOf<engine::SceneDescription>(), ignored));
    if (!scene) continue;
    ++checked;
    // The scene's roots are owned by this vector and go at the end of each pass.
    std::vector<std::unique_ptr<engine::SceneObject>> roots = scene->Build();
    std::vector<std::string> problems;
    // Searches whole hierarchies, so a camera may sit at any depth. A scene without an MCamera
    // adds no problem but still counts as checked.
    for (auto& r : roots)
      r->ForEachInHierarchy([&](engine::SceneObject& o) {
        if (auto* camera = o.GetComponent<MCamera>()) LevelCheck::CheckCamera(*camera, problems);
      });
    for (const std::string& p : problems) errors.Add(path, "", p);
  }
  return checked;
}

}  // namespace game
