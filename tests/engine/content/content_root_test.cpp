/*
 * Checks which paths ContentRoot resolves to a file and with which message it refuses the others.
 * The fixture makes two separate trees, one as the root and one outside it, and joins them with
 * symbolic links, so that both the text of a path and the place it really leads to are tested.
 * Resolve returns a result or fills in the error string, and the tests look at both.
 */
#include <gtest/gtest.h>

#include "engine/content/content_root.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {
namespace fs = std::filesystem;

class ContentRootTest : public ::testing::Test {
 protected:
  ContentRootTest() {
    outside_.Write("secret.asset.json", R"({"type": "ContentTestConfig"})");
    inside_.Write("configs/a.asset.json", R"({"type": "ContentTestConfig"})");
    fs::create_directories(inside_.path() / "links");
    // Links that stay inside are followed; links that lead out are not.
    fs::create_symlink(outside_.path() / "secret.asset.json", inside_.path() / "links/out.asset.json");
    // Here the link is a folder in the middle of the path and the last part is an ordinary file,
    // so looking only at the last part for a link would miss it.
    fs::create_directory_symlink(outside_.path(), inside_.path() / "links/outdir");
    fs::create_symlink(inside_.path() / "configs/a.asset.json", inside_.path() / "links/in.asset.json");
    // The target lies inside the root but is never made, so the expected error is a missing file
    // and not a path leading out.
    fs::create_symlink(inside_.path() / "nowhere.asset.json", inside_.path() / "links/dangling.asset.json");
  }
  TempDir outside_;
  TempDir inside_;
};

TEST_F(ContentRootTest, PathsThatLeaveTheRootAreRefused) {
  ContentRoot root(inside_.path());
  // Names a file that does lie in the root. It is refused all the same, because the rule is about
  // absolute paths and not about where they end.
  std::string absolute = (inside_.path() / "configs/a.asset.json").string();
  struct Case {
    std::string path;
    std::string error;  // empty: resolves
  } cases[] = {
      {"configs/a.asset.json", ""},
      {"configs/./a.asset.json", ""},
      {"configs/../configs/a.asset.json", ""},  // climbs, but never out
      {"links/in.asset.json", ""},
      {"../secret.asset.json", "path '../secret.asset.json' refused: it leaves the content root"},
      {"configs/../../secret.asset.json", "path 'configs/../../secret.asset.json' refused: it leaves the content root"},
      {"..", "path '..' refused: it leaves the content root"},
      {absolute, "absolute path '" + absolute + "' refused: content paths are relative to the content root"},
      {"/etc/passwd", "absolute path '/etc/passwd' refused: content paths are relative to the content root"},
      {"links/out.asset.json",
       "path 'links/out.asset.json' refused: it leads out of the content root through a symbolic link"},
      {"links/outdir/secret.asset.json",
       "path 'links/outdir/secret.asset.json' refused: it leads out of the content root through a symbolic link"},
      {"links/dangling.asset.json", "missing file 'links/dangling.asset.json'"},
      {"configs/none.asset.json", "missing file 'configs/none.asset.json'"},
      {"configs", "'configs' is not a file"},
      {".", "path '.' names the content root, not a file"},
      {"", "empty content path"},
  };
  // The rows with an empty error all name the same file by different routes, so a new row that
  // resolves must lead to configs/a.asset.json too.
  for (const auto& c : cases) {
    std::string error;
    auto resolved = root.Resolve(c.path, error);
    if (c.error.empty()) {
      ASSERT_TRUE(resolved) << c.path << ": " << error;
      // The canonical form has links and dots removed. The link row must give its target, and the
      // temporary directory may itself be reached through a link.
      EXPECT_EQ(resolved->file, fs::canonical(inside_.path() / "configs/a.asset.json")) << c.path;
    } else {
      EXPECT_FALSE(resolved) << c.path;
      EXPECT_EQ(error, c.error) << c.path;
    }
  }
}

TEST_F(ContentRootTest, ARootBesideAnotherWithTheSamePrefixIsOutside) {
  // "/tmp/x-1" is not inside "/tmp/x": compare whole path components.
  fs::path sibling = inside_.path().string() + "-sibling";
  // Lies beside the temporary root and not in it. Its full path begins with the same characters as
  // the root's, so a comparison of plain strings would take it for a folder inside.
  fs::create_directories(sibling);
  std::ofstream(sibling / "a.asset.json") << "{}";
  fs::create_symlink(sibling / "a.asset.json", inside_.path() / "links/sibling.asset.json");
  ContentRoot root(inside_.path());
  std::string error;
  EXPECT_FALSE(root.Resolve("links/sibling.asset.json", error));
  EXPECT_NE(error.find("through a symbolic link"), std::string::npos) << error;
  // The fixture removes only its own two folders, so this one has to be removed by hand.
  fs::remove_all(sibling);
}

TEST(ContentRootDefault, IsTheSourceTreesContentFolder) {
  // Compares the two paths by their text; the folder need not exist for this.
  EXPECT_EQ(ContentRoot::DefaultDir(), fs::path(CORVANE_SOURCE_ROOT) / "content");
}

}  // namespace
}  // namespace engine::testing
