/*
 * Runs CheckContentTree over the shared fixtures and over small throw-away trees, and compares the
 * file count and the exact error lines. The check first walks the folder and loads its content
 * files, then hands the same asset database to an optional start check. The tests pin down that a
 * broken file is reported once, that a tree without content is an error, and that the start check
 * adds only what the walk could not know.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/content_checker.hpp"
#include "engine/content/scene_description.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {

class ContentCheckerTest : public ContentTest {};

TEST_F(ContentCheckerTest, TheFixtureTreeIsClean) {
  auto result = CheckContentTree(FixturesDir(), &TypeKeyOf<ContentTestMaterial>());
  // The count is exact, so adding or removing a content file among the fixtures means changing
  // this number.
  EXPECT_EQ(result.files, 7);
  EXPECT_EQ(result.errors.Lines(), std::vector<std::string>{});
}

TEST_F(ContentCheckerTest, ReportsEveryBrokenFileOnceAndIgnoresOtherFiles) {
  TempDir root;
  root.Write("README.md", "not content");
  root.Write("sounds/shot.wav", "RIFF");
  root.Write("configs/a.asset.json", R"({"type": "ContentTestConfig", "lives": "many"})");
  // This file is well formed but points at the config that has already failed. Its own line only
  // says so, and the config's fault is not repeated.
  root.Write("prefabs/b.prefab.json", R"({"components": [{"type": "ContentProbe", "config": "configs/a.asset.json"}]})");
  root.Write("prefabs/c.prefab.json", "{");
  auto result = CheckContentTree(root.path());
  // Counts the three JSON files, broken ones included; the README and the sound do not count.
  EXPECT_EQ(result.files, 3);
  EXPECT_EQ(result.errors.Lines(),
            (std::vector<std::string>{
                "configs/a.asset.json: /lives: expected an integer, got a string",
                "prefabs/b.prefab.json: /components/0/config: 'configs/a.asset.json' failed to load earlier in this run",
                "prefabs/c.prefab.json: malformed JSON at line 1, column 2: syntax error while parsing object key - "
                "unexpected end of input; expected string literal",
            }));
}

TEST_F(ContentCheckerTest, AMissingDirectoryIsAnError) {
  auto result = CheckContentTree(FixturesDir() / "no-such-dir");
  EXPECT_EQ(result.files, 0);
  // Stops the test here if the list is empty, since the next line reads its first element.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors.Lines()[0].find("not a directory"), std::string::npos);
}

// A tree with nothing to load is no content tree: an empty or mistyped folder must not check clean.
TEST_F(ContentCheckerTest, ATreeWithoutContentFilesIsOneError) {
  const std::vector<std::vector<std::string>> trees = {
      {},                                       // an empty folder
      {"README.md", "sounds/shot.wav"},         // files, none of them content
      {"scenes/"},                              // folders only
  };
  for (const auto& files : trees) {
    TempDir root;
    for (const std::string& f : files) {
      // A trailing slash marks a folder to create; other names become files with dummy text.
      if (f.back() == '/') std::filesystem::create_directories(root.path() / f);
      else root.Write(f, "x");
    }
    bool startChecked = false;
    ContentCheckOptions options;
    options.startCheck = [&](AssetDatabase&, ContentDiagnostics&) { startChecked = true; };
    auto result = CheckContentTree(root.path(), options);
    EXPECT_EQ(result.files, 0);
    EXPECT_EQ(result.errors.Lines(),
              std::vector<std::string>{root.path().string() + ": no content files (*.json) in this folder"});
    EXPECT_FALSE(startChecked) << "nothing to check beyond the one line";
  }
}

// A program's start check sees the walk's database: what is needed and loads is not read again, what is
// needed and failed was reported once, by the walk.
TEST_F(ContentCheckerTest, TheStartCheckRunsAfterTheWalkOverTheSameDatabase) {
  // Stands for a program that starts in scenes/Start.scene.json.
  auto needsStartScene = [](AssetDatabase& assets, ContentDiagnostics& errors) {
    // Taken before the load, so an unchanged count afterwards proves that the scene came from the
    // cache and was not parsed again.
    const int parsed = assets.parseCount();
    std::string why;
    // An absent scene gets the program's own message and the check ends, so the load below runs
    // only for a file that exists.
    if (!assets.root().Resolve("scenes/Start.scene.json", why)) {
      errors.Add("scenes/Start.scene.json", "", "missing: the program starts in this scene");
      return;
    }
    // Kept apart and then dropped. Loading a scene that failed in the walk may complain again, and
    // passing that on to `errors` would give the broken case two lines instead of one.
    ContentDiagnostics reportedByTheWalk;
    auto scene = assets.LoadAsset("scenes/Start.scene.json", TypeKeyOf<SceneDescription>(), reportedByTheWalk);
    EXPECT_EQ(assets.parseCount(), parsed) << "loaded by the walk already, and cached";
    // The scene text has no name of its own, so "Start" has to come from the file name. A scene
    // that failed to load is null and is skipped.
    if (scene && scene->GetName() != "Start") errors.Add("scenes/Start.scene.json", "", "not the start scene");
  };
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> lines;
    std::size_t walkErrors;  // of these, the ones the walk finds without a start check
  };
  const std::vector<Case> cases = {
      {"everything there", {{"scenes/Start.scene.json", R"({"objects": []})"}}, {}, 0},
      {"the start scene missing",
       {{"configs/a.asset.json", R"({"type": "ContentTestConfig"})"}},
       {"scenes/Start.scene.json: missing: the program starts in this scene"},
       0},
      {"the start scene broken: reported once, by the walk",
       {{"scenes/Start.scene.json", R"({"objects": 3})"}},
       {"scenes/Start.scene.json: /objects: expected an array of objects, got an integer"},
       1},
  };
  for (const Case& c : cases) {
    TempDir root;
    for (const auto& [path, text] : c.files) root.Write(path, text);
    ContentCheckOptions options;
    options.startCheck = needsStartScene;
    auto result = CheckContentTree(root.path(), options);
    EXPECT_EQ(result.errors.Lines(), c.lines) << c.why;
    // A second run over the same tree without the start check tells the two sources apart: with
    // the start scene missing, the first run gives one line and this one none.
    EXPECT_EQ(CheckContentTree(root.path()).errors.size(), c.walkErrors) << c.why;
  }
}

}  // namespace
}  // namespace engine::testing
