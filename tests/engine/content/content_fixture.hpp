#pragma once
// An engine plus an asset database over the fixture content, and throw-away content roots for cases
// that need files of their own.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/asset_database.hpp"
#include "tests/support/content_types.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `text` to `relative` (directories made as needed).
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

class ContentTest : public EngineTest {
 protected:
  ContentTest() : assets_(FixturesDir()) { assets_.SetMaterialType(&TypeKeyOf<ContentTestMaterial>()); }
  static std::filesystem::path FixturesDir() {
    return std::filesystem::path(CORVANE_TEST_DATA) / "engine" / "content" / "fixtures";
  }
  AssetDatabase& assets() { return assets_; }

 private:
  AssetDatabase assets_;
};

}  // namespace engine::testing
