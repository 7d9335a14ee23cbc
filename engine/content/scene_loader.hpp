#pragma once
// Scenes by name from content: Engine::LoadScene("MainScene") builds `scenes/MainScene.scene.json`.

namespace engine {

class AssetDatabase;
class Engine;

namespace content {
// Installs the loader; `assets` must outlive the engine's use of it (scene loads).
void InstallSceneLoader(Engine& engine, AssetDatabase& assets);
}  // namespace content

}  // namespace engine
