#pragma once
// What the game needs of its content to start, beyond every file loading: the loading scene and its
// loader, the game scene and its start-up driver, the configuration each manager refuses to register
// without, and a level list to build from. A content tree that lacks any of them loads file by file
// and still leaves the player on the loading screen (or in a menu with no level), so the content
// checker (`corvane-content check`) runs this after its walk.

namespace engine {
class AssetDatabase;
class ContentDiagnostics;
}  // namespace engine

namespace game {

// Adds one error per missing piece, naming the file it is missing from. Meant to run after every file
// of the tree was loaded once (engine::ContentCheckOptions::startCheck): a needed file that exists but
// fails to load was reported then, and is not reported again.
void CheckStartContent(engine::AssetDatabase& assets, engine::ContentDiagnostics& errors);

}  // namespace game
