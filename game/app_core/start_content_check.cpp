/*
 * Builds the loading scene and the game scene without starting them, and searches their components
 * for what start-up depends on. CheckStartContent leads: BuildScene turns a scene name into owned
 * roots or an error, FindAll collects components of one type from those roots, and Needs words one
 * error for each absent setting. The component pointers are borrowed, so they are good only while
 * the roots are held. Findings collect in the caller's diagnostics, and a gap in one scene does
 * not stop the check of the other.
 */
#include "game/app_core/start_content_check.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/content_error.hpp"
#include "engine/content/scene_description.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "framework/modules/pool/m_pool.hpp"
#include "game/app_core/app_core.hpp"
#include "game/app_core/app_loader.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_managers/m_color_schemes.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_dynamic_difficulty.hpp"
#include "game/app_managers/m_sound.hpp"
#include "game/app_managers/m_vibrations.hpp"

namespace game {
namespace {

using Roots = std::vector<std::unique_ptr<engine::SceneObject>>;

std::string ScenePath(const std::string& name) { return "scenes/" + name + ".scene.json"; }

// The scene's roots, built detached (no lifecycle runs). Nothing when the file is missing (reported
// here, with why the game needs it) or fails to load (reported by the walk).
std::optional<Roots> BuildScene(engine::AssetDatabase& assets, const std::string& name, std::string_view need,
                                engine::ContentDiagnostics& errors) {
  const std::string path = ScenePath(name);
  std::string why;
  // Resolve leaves its reason in `why`, which the error below builds on.
  if (!assets.root().Resolve(path, why)) {
    // rfind with position 0 matches only at the very start, so this is a prefix test. A reason
    // that begins with "missing file" is cut to "missing", giving "missing: the game starts in
    // this scene (the loading screen)"; another reason is kept in full.
    errors.Add(path, "", (why.rfind("missing file", 0) == 0 ? std::string("missing") : why) + ": " + std::string(need));
    return std::nullopt;
  }
  // A throwaway collector: load errors written to it are dropped on return, because passing
  // `errors` instead would list them a second time.
  engine::ContentDiagnostics reportedByTheWalk;
  auto scene = std::dynamic_pointer_cast<engine::SceneDescription>(
      assets.LoadAsset(path, engine::TypeKeyOf<engine::SceneDescription>(), reportedByTheWalk));
  // Null both when the load failed and when the asset is not a scene description; either way the
  // caller skips its checks of this scene.
  if (!scene) return std::nullopt;
  return scene->Build();
}

// Every T of the scene, on inactive objects too.
template <class T>
std::vector<T*> FindAll(const Roots& roots) {
  std::vector<T*> found;
  for (const auto& root : roots)
    for (T* c : root->GetComponentsInChildren<T>(true)) found.push_back(c);
  return found;
}

// One manager's settings: each one it cannot go without names what it is and the field that holds it.
class Needs {
 public:
  // Keeps references and a view, not copies: the scene path, the manager and the consequence text
  // must outlive this object.
  Needs(const std::string& scene, const engine::Component& manager, std::string_view consequence,
        engine::ContentDiagnostics& errors)
      : scene_(scene), manager_(manager), consequence_(consequence), errors_(errors) {}

  // A gap in MSound, for instance, reads as its object's path, then "has no music source
  // (_musicSource)", then the consequence. A stated setting adds nothing.
  void Require(bool stated, std::string_view what, std::string_view field) {
    if (stated) return;
    errors_.Add(scene_, "",
                "'" + manager_.gameObject().HierarchyPath() + "': " + std::string(manager_.GetType().ShortName()) +
                    " has no " + std::string(what) + " (" + std::string(field) + "): " + std::string(consequence_));
  }

 private:
  const std::string& scene_;
  const engine::Component& manager_;
  std::string_view consequence_;
  engine::ContentDiagnostics& errors_;
};

constexpr std::string_view kAborts = "the manager refuses to register without it";

// Files each problem under the level list's own path with the pointer into it, not under the
// scene; a list without a content path goes by its type name, so the error still has a place.
void CheckLevelList(const LevelsConfig& levels, engine::ContentDiagnostics& errors) {
  const std::string file = levels.contentPath().empty() ? std::string("LevelsConfig") : levels.contentPath();
  for (const LevelsConfig::Problem& p : levels.Problems()) errors.Add(file, p.pointer, p.message);
}

// Only AppCore and MConfig must be present. The loops over the other managers check the settings
// of those they find, so a scene with no MSound yields no error here.
void CheckGameScene(const Roots& roots, const std::string& path, engine::ContentDiagnostics& errors) {
  if (FindAll<AppCore>(roots).empty())
    errors.Add(path, "", "no AppCore: nothing runs the start sequence, so the loading screen never goes");

  const std::vector<MConfig*> configs = FindAll<MConfig>(roots);
  if (configs.empty())
    errors.Add(path, "", "no MConfig: the game has no configuration and no level list to build a level from");
  for (const MConfig* m : configs) {
    Needs needs(path, *m, kAborts, errors);
    needs.Require(m->Dev() != nullptr, "DevConfig", "_devConfig");
    needs.Require(m->Core() != nullptr, "CoreConfig", "_coreConfig");
    needs.Require(m->Levels() != nullptr, "LevelsConfig", "_levelsConfig");
    // A null list was reported by the line above; this test keeps it from being dereferenced.
    if (const LevelsConfig* levels = m->Levels()) CheckLevelList(*levels, errors);
  }
  for (const MSound* m : FindAll<MSound>(roots)) {
    Needs needs(path, *m, kAborts, errors);
    needs.Require(m->_soundsConfig != nullptr, "SoundsConfig", "_soundsConfig");
    needs.Require(static_cast<bool>(m->_musicSource), "music source", "_musicSource");
    needs.Require(static_cast<bool>(m->_soundSource), "sound source", "_soundSource");
  }
  for (const MVibrations* m : FindAll<MVibrations>(roots))
    Needs(path, *m, kAborts, errors).Require(m->_vibrationsConfig != nullptr, "VibrationsConfig", "_vibrationsConfig");
  for (const MColorSchemes* m : FindAll<MColorSchemes>(roots))
    Needs(path, *m, kAborts, errors).Require(m->_schemesConfig != nullptr, "ColorSchemesConfig", "_schemesConfig");
  for (const MDynamicDifficulty* m : FindAll<MDynamicDifficulty>(roots))
    Needs(path, *m, kAborts, errors).Require(m->config() != nullptr, "DynamicDifficultyConfig", "_difConfig");
  for (const corvane::MPool* m : FindAll<corvane::MPool>(roots))
    Needs(path, *m, kAborts, errors).Require(m->pool() != nullptr, "ObjectPool", "_pool");
  // Has its own consequence text, since here the object goes away instead of declining to
  // register.
  for (const corvane::UIManager* m : FindAll<corvane::UIManager>(roots))
    Needs(path, *m, "the UI manager destroys itself without it, and no window opens", errors)
        .Require(m->_uiConfig != nullptr, "UIConfig", "_uiConfig");
}

}  // namespace

void CheckStartContent(engine::AssetDatabase& assets, engine::ContentDiagnostics& errors) {
  // The scene name comes from default-constructed options, so it is the default first scene that
  // gets checked.
  const std::string loading = GameOptions{}.firstScene;
  if (auto roots = BuildScene(assets, loading, "the game starts in this scene (the loading screen)", errors)) {
    if (FindAll<AppLoader>(*roots).empty())
      errors.Add(ScenePath(loading), "",
                 std::string("no AppLoader: nothing loads \"") + AppLoader::GAME_SCENE + "\" from the loading screen");
  }
  const std::string game = AppLoader::GAME_SCENE;
  if (auto roots = BuildScene(assets, game, "the loading screen loads this scene to start the game", errors))
    CheckGameScene(*roots, ScenePath(game), errors);
}

}  // namespace game
