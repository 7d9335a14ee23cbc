#include <gtest/gtest.h>

#include "engine/content/content_checker.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {

class ContentCheckerTest : public ContentTest {};

TEST_F(ContentCheckerTest, TheFixtureTreeIsClean) {
  auto result = CheckContentTree(FixturesDir(), &TypeKeyOf<ContentTestMaterial>());
  EXPECT_EQ(result.files, 7);
  EXPECT_EQ(result.errors.Lines(), std::vector<std::string>{});
}

TEST_F(ContentCheckerTest, ReportsEveryBrokenFileOnceAndIgnoresOtherFiles) {
  TempDir root;
  root.Write("README.md", "not content");
  root.Write("sounds/shot.wav", "RIFF");
  root.Write("configs/a.asset.json", R"({"type": "ContentTestConfig", "lives": "many"})");
  root.Write("prefabs/b.prefab.json", R"({"components": [{"type": "ContentProbe", "config": "configs/a.asset.json"}]})");
  root.Write("prefabs/c.prefab.json", "{");
  auto result = CheckContentTree(root.path());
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
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors.Lines()[0].find("not a directory"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
