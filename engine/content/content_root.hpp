#pragma once
// The directory every content path is relative to. A path is resolved only when it stays inside:
// absolute paths, paths that climb out ("../x") and symbolic links that lead out are refused, never
// followed, as are paths that name no file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ContentRoot {
 public:
  struct Resolved {
    std::string contentPath;      // normalised, '/'-separated: "prefabs/enemy.prefab.json"
    std::filesystem::path file;   // the file on disk
  };

  // `dir` need not exist yet; every resolution then fails with "missing file".
  explicit ContentRoot(std::filesystem::path dir);

  // `content/` of the source tree, where the app and the tests find content by default.
  static std::filesystem::path DefaultDir();

  const std::filesystem::path& dir() const { return dir_; }

  // The file a content path names, or nothing with `error` set to the reason.
  std::optional<Resolved> Resolve(std::string_view path, std::string& error) const;

  // Content path of a file found on disk below the root (for walks over the tree), lexically.
  std::string ContentPathOf(const std::filesystem::path& file) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path canonical_;
};

}  // namespace engine
