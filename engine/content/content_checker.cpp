/*
 * Walks a content folder for JSON files, sorts their paths and loads each through a single
 * AssetDatabase. A file that others refer to is therefore parsed once, and the start check sees
 * the same cache. Errors of the walk, the loads and the start check all gather in one result.
 */
#include "engine/content/content_checker.hpp"

#include <algorithm>
#include <vector>

#include "engine/content/asset_database.hpp"

namespace engine {
namespace fs = std::filesystem;

ContentCheckResult CheckContentTree(const fs::path& dir, const ContentCheckOptions& options) {
  ContentCheckResult result;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    result.errors.Add(dir.string(), "", "not a directory");
    return result;
  }
  // Sorted, so that the report reads the same on every machine.
  std::vector<std::string> paths;
  AssetDatabase assets(dir);
  if (options.materialType) assets.SetMaterialType(options.materialType);
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    if (it->path().extension() != ".json") continue;
    paths.push_back(assets.root().ContentPathOf(it->path()));
  }
  // A walk that breaks off keeps the paths found so far, and they are still loaded below. This
  // error also stands in for the "no content files" one.
  if (ec) result.errors.Add(dir.string(), "", "cannot walk the directory: " + ec.message());
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    ++result.files;
    // Asks for the base class, since the walk knows only the file's path.
    assets.LoadAsset(path, TypeKeyOf<Asset>(), result.errors);
  }
  if (paths.empty()) {
    // Nothing passes for a content tree: an empty or mistyped folder would otherwise check clean.
    if (!ec) result.errors.Add(dir.string(), "", "no content files (*.json) in this folder");
    return result;
  }
  if (options.startCheck) options.startCheck(assets, result.errors);
  return result;
}

ContentCheckResult CheckContentTree(const fs::path& dir, const TypeKey* materialType) {
  ContentCheckOptions options;
  options.materialType = materialType;
  return CheckContentTree(dir, options);
}

}  // namespace engine
