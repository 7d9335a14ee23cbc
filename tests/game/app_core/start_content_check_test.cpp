// The content checker over the game's own content, broken the ways that leave a game that cannot start
// although every file loads: each is refused with one line naming the file and what is missing.
#include "game/app_core/start_content_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/content/content_checker.hpp"
#include "engine/content/content_root.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A copy of the shipped content, for each case to break.
class StartContentCheckTest : public engine::testing::EngineTest {
 protected:
  // The process id keeps test processes running side by side out of each other's folder. Only the
  // path is made here; FreshCopy creates the folder.
  StartContentCheckTest() : root_(fs::temp_directory_path() / ("corvane-start-" + std::to_string(::getpid()))) {}
  ~StartContentCheckTest() override {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which would end the
    // program if it escaped this destructor.
    fs::remove_all(root_, ec);
  }

  void FreshCopy() {
    // Removes what the previous case broke. It is also needed for the copy itself: without an
    // overwrite option, fs::copy reports an error on files that already exist.
    fs::remove_all(root_);
    fs::copy(engine::ContentRoot::DefaultDir(), root_, fs::copy_options::recursive);
    // Synthesising the shipped music bed is most of a load in unoptimised builds; four bars at full
    // tempo load the same way, in a fraction of the time.
    Edit("sounds/music_bed.asset.json", [](json& d) {
      d["bars"] = 4;
      d["tempo"] = 200;
    });
  }
  // A missing or malformed file makes the parse throw, so a case that edits a file since renamed
  // fails instead of quietly breaking nothing.
  json Read(const std::string& path) const { return json::parse(std::ifstream(root_ / path)); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the checker reads it.
  void Write(const std::string& path, const json& doc) const { std::ofstream(root_ / path) << doc.dump(1); }
  // Edits a content file in place.
  void Edit(const std::string& path, const std::function<void(json&)>& change) const {
    json doc = Read(path);
    change(doc);
    Write(path, doc);
  }
  // The scene root named `name`.
  static json& Root(json& scene, const std::string& name) {
    // Returns a reference into the given document, so edits made through it land in the scene that
    // Edit writes back. Objects without a name are passed over.
    for (json& o : scene["objects"])
      if (o.value("name", "") == name) return o;
    // Throwing stops a case whose root has been renamed; otherwise the content would stay whole
    // and the wrong thing would be tested.
    throw std::runtime_error("no root " + name);
  }
  // Removes the first component of the given type and leaves any later one of that type in place.
  static void EraseComponent(json& object, const std::string& type) {
    json& list = object["components"];
    for (auto it = list.begin(); it != list.end(); ++it)
      if ((*it)["type"] == type) {
        // Erasing invalidates the iterator and the loop's end, so the function must return at
        // once.
        list.erase(it);
        return;
      }
    throw std::runtime_error("no component " + type);
  }

  // Runs the general content check with the game's start check plugged in and returns the error
  // lines in the order reported. An empty list means the content was accepted.
  std::vector<std::string> Check() const {
    engine::ContentCheckOptions options;
    options.startCheck = game::CheckStartContent;
    return engine::CheckContentTree(root_, options).errors.Lines();
  }

  fs::path root_;
};

TEST_F(StartContentCheckTest, ContentTheGameCannotStartWithIsRefusedNamingTheFileAndWhatIsMissing) {
  const std::string kMainScene = "scenes/MainScene.scene.json";
  struct Case {
    const char* why;
    std::function<void()> breakIt;
    // The complete expected output, compared line by line: an extra error or a different order
    // fails the case as well.
    std::vector<std::string> lines;
  };
  // The edits are stored here and run later in the loop, one per fresh copy. The first case
  // changes nothing and so proves that the copy, with its shortened music bed, passes; without it
  // the refusals below would mean little. The last one sets the interval to x 1 and y 40: 0 <= x
  // <= y holds, but y < 12 does not, and that alone gets it refused.
  const std::vector<Case> cases = {
      {"the shipped content starts", [] {}, {}},
      {"an empty folder",
       [&] {
         // The folder is made again right away, so the checker meets an empty folder and not a
         // missing one.
         fs::remove_all(root_);
         fs::create_directories(root_);
       },
       {root_.string() + ": no content files (*.json) in this folder"}},
      {"no loading scene: the game starts in it",
       [&] { fs::remove(root_ / "scenes/Loading.scene.json"); },
       {"scenes/Loading.scene.json: missing: the game starts in this scene (the loading screen)"}},
      {"an empty level list: the start builds a level behind the menu, or the first round does",
       [&] { Edit("configs/levels.asset.json", [](json& d) { d["Levels"] = json::array(); }); },
       {"configs/levels.asset.json: /Levels: the level list is empty; at least one level template is needed"}},
      {"no game scene: the loading screen waits for it for good",
       [&] { fs::remove(root_ / kMainScene); },
       {"scenes/MainScene.scene.json: missing: the loading screen loads this scene to start the game"}},
      {"a loading scene without its loader",
       [&] { Edit("scenes/Loading.scene.json", [](json& d) { EraseComponent(Root(d, "LoadingScreen"), "game::AppLoader"); }); },
       {"scenes/Loading.scene.json: no AppLoader: nothing loads \"MainScene\" from the loading screen"}},
      {"a game scene without its start-up driver",
       [&] { Edit(kMainScene, [](json& d) { EraseComponent(Root(d, "AppCore"), "game::AppCore"); }); },
       {"scenes/MainScene.scene.json: no AppCore: nothing runs the start sequence, so the loading screen never goes"}},
      {"a game scene without MConfig",
       [&] {
         // The scene gets MConfig through this nested template, so the edit is made in the prefab
         // while the error names the scene that ends up without the manager.
         Edit("prefabs/managers/game_services.prefab.json", [](json& d) {
           json& children = d["children"];
           for (auto it = children.begin(); it != children.end(); ++it)
             if ((*it)["template"] == "prefabs/managers/m_config.prefab.json") {
               // Returns at once because the erase has invalidated the iterators of the loop.
               children.erase(it);
               return;
             }
         });
       },
       {"scenes/MainScene.scene.json: no MConfig: the game has no configuration and no level list to build a level "
        "from"}},
      {"MConfig without two of the assets it needs: one line each, in its own order",
       [&] {
         // The manager is addressed by position, as the prefab's first component. Erasing a key
         // that is not there does nothing, so if the components were reordered the expected lines
         // would be missing and the case would fail.
         Edit("prefabs/managers/m_config.prefab.json", [](json& d) {
           d["components"][0].erase("_coreConfig");
           d["components"][0].erase("_levelsConfig");
         });
       },
       {"scenes/MainScene.scene.json: 'GameServices/MConfig': MConfig has no CoreConfig (_coreConfig): the manager "
        "refuses to register without it",
        "scenes/MainScene.scene.json: 'GameServices/MConfig': MConfig has no LevelsConfig (_levelsConfig): the manager "
        "refuses to register without it"}},
      {"MSound without its configuration and its music source",
       [&] {
         Edit("prefabs/managers/m_sound.prefab.json", [](json& d) {
           // Both references are removed in one edit to show that the check goes on after the
           // first gap and reports the configuration before the music source.
           d["components"][0].erase("_soundsConfig");
           d["components"][0].erase("_musicSource");
         });
       },
       {"scenes/MainScene.scene.json: 'MSound': MSound has no SoundsConfig (_soundsConfig): the manager refuses to "
        "register without it",
        "scenes/MainScene.scene.json: 'MSound': MSound has no music source (_musicSource): the manager refuses to "
        "register without it"}},
      {"MDynamicDifficulty without its configuration",
       [&] { Edit("prefabs/managers/m_dynamic_difficulty.prefab.json", [](json& d) { d["components"][0].erase("_difConfig"); }); },
       {"scenes/MainScene.scene.json: 'GameServices/MDynamicDifficulty': MDynamicDifficulty has no "
        "DynamicDifficultyConfig (_difConfig): the manager refuses to register without it"}},
      {"the pool manager without its pool",
       [&] { Edit(kMainScene, [](json& d) { Root(d, "MPool")["components"][1].erase("_pool"); }); },
       {"scenes/MainScene.scene.json: 'MPool': MPool has no ObjectPool (_pool): the manager refuses to register "
        "without it"}},
      {"the UI manager without its configuration",
       [&] { Edit(kMainScene, [](json& d) { Root(d, "UIManager")["components"][2].erase("_uiConfig"); }); },
       {"scenes/MainScene.scene.json: 'UIManager': UIManager has no UIConfig (_uiConfig): the UI manager destroys "
        "itself without it, and no window opens"}},
      {"an interval that leaves the level list in an interval mode",
       [&] { Edit("configs/levels.asset.json", [](json& d) { d["Interval"] = {{"x", 1}, {"y", 40}}; }); },
       {"configs/levels.asset.json: /Interval: Interval (1, 40) must satisfy 0 <= x <= y < 12 for LoopInterval"}},
  };
  for (const Case& c : cases) {
    // Starting each case from a whole copy keeps the faults apart, so the reported lines can come
    // only from the edit made next.
    FreshCopy();
    c.breakIt();
    EXPECT_EQ(Check(), c.lines) << c.why;
  }
}

}  // namespace
}  // namespace gametest
