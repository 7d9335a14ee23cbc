/*
 * Checks that the digest of a content folder depends on the relative names and the bytes of its
 * files, and not on where the folder lies or in which order the files were made. Tree builds a
 * numbered folder from name and text pairs, and Digest turns it into a string that the tests
 * compare.
 */
#include "engine/content/content_digest.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

class ContentDigestTest : public ::testing::Test {
 protected:
  // The error code overload does not throw on a file system error, which matters in a destructor,
  // and it accepts a root that was never made.
  ~ContentDigestTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A fresh tree under its own folder; each call gets another folder.
  fs::path Tree(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path dir = root_ / std::to_string(trees_++);
    fs::create_directories(dir);
    for (const auto& [name, text] : files) {
      fs::create_directories((dir / name).parent_path());
      // The temporary stream closes at the end of the statement, so the file is complete before it
      // is digested.
      std::ofstream(dir / name, std::ios::binary) << text;
    }
    return dir;
  }
  std::string Digest(const fs::path& dir) {
    std::string error;
    const auto d = ContentDigest(dir, error);
    // ASSERT_TRUE would not compile here, because it returns without a value. The fallback below
    // lets the test go on after a failure.
    EXPECT_TRUE(d) << error;
    return d.value_or("");
  }
  fs::path root_ = fs::temp_directory_path() / ("corvane-digest-" + std::to_string(::getpid()));
  int trees_ = 0;
};

TEST_F(ContentDigestTest, TheSameFilesGiveTheSameDigestWhereverTheyLie) {
  const std::string a = Digest(Tree({{"levels/one.prefab.json", "{}"}, {"b.json", "x"}}));
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  // Made in another order, in another folder.
  EXPECT_EQ(Digest(Tree({{"b.json", "x"}, {"levels/one.prefab.json", "{}"}})), a);
}

// Each row changes the tree in one way that must show.
TEST_F(ContentDigestTest, AnyChangeOfANameOrAByteChangesTheDigest) {
  const std::string base = Digest(Tree({{"a/b.json", "12"}, {"c.json", "3"}}));
  const std::vector<std::pair<const char*, std::vector<std::pair<std::string, std::string>>>> changed = {
      {"a byte", {{"a/b.json", "13"}, {"c.json", "3"}}},
      {"a renamed file", {{"a/b2.json", "12"}, {"c.json", "3"}}},
      {"a moved file", {{"b.json", "12"}, {"c.json", "3"}}},
      {"a byte moved between files", {{"a/b.json", "1"}, {"c.json", "23"}}},
      {"a file more", {{"a/b.json", "12"}, {"c.json", "3"}, {"d.json", ""}}},
      {"a file less", {{"a/b.json", "12"}}},
  };
  // Two rows need more than the joined bytes to show: "12" + "3" and "1" + "23" both join to
  // "123", and the added d.json is empty. File names and boundaries must therefore count too.
  for (const auto& [why, files] : changed) {
    SCOPED_TRACE(why);
    EXPECT_NE(Digest(Tree(files)), base);
  }
}

TEST_F(ContentDigestTest, AFolderThatCannotBeReadIsAnError) {
  std::string error;
  // No tree is made in this test, so not even the parent folder exists.
  EXPECT_FALSE(ContentDigest(root_ / "missing", error));
  EXPECT_NE(error.find("the content folder '" + (root_ / "missing").string() + "' cannot be read: "), std::string::npos)
      << error;
}

}  // namespace
}  // namespace engine
