/*
 * Gives the engine a callback that turns a scene name into detached root objects. The name is
 * checked, the scene asset is fetched through the database and its compiled table is built into
 * `roots`. A failure is logged and returns false with `roots` left untouched.
 */
#include "engine/content/scene_loader.hpp"

#include "engine/content/asset_database.hpp"
#include "engine/content/scene_description.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine::content {

void InstallSceneLoader(Engine& engine, AssetDatabase& assets) {
  engine.SetSceneLoader([&assets](const std::string& name, std::vector<std::unique_ptr<SceneObject>>& roots) {
    // A scene name is a name, not a path: "MainScene", never "../x" or "a/b".
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
      Log::Error("Cannot load scene '" + name + "': a scene name names a file in scenes/, without a path");
      return false;
    }
    auto scene = assets.Load<SceneDescription>("scenes/" + name + ".scene.json");
    if (!scene) {
      Log::Error("Cannot load scene '" + name + "'");
      return false;
    }
    roots = scene->Build();
    return true;
  });
}

}  // namespace engine::content
