#pragma once
// Loads every content file of a tree and collects every error: what `corvane-content check` runs.

#include <filesystem>
#include <functional>

#include "engine/content/content_error.hpp"

namespace engine {

class AssetDatabase;
class TypeKey;

struct ContentCheckResult {
  int files = 0;  // content files loaded
  ContentDiagnostics errors;
};

struct ContentCheckOptions {
  // The class materials load into (see AssetDatabase::SetMaterialType); null: the registered one.
  const TypeKey* materialType = nullptr;
  // What the program needs of the tree beyond every file loading (the scenes it starts in, the
  // configuration it cannot go without). Runs after the walk, over the same database: a needed file
  // that failed to load was reported by the walk already, so the check adds only what is missing.
  std::function<void(AssetDatabase&, ContentDiagnostics&)> startCheck;
};

// Files ending in ".json" are content and must load; other files (notes, sounds) are left alone. A tree
// without any content file is one error (and no start check runs over it).
ContentCheckResult CheckContentTree(const std::filesystem::path& dir, const ContentCheckOptions& options);
ContentCheckResult CheckContentTree(const std::filesystem::path& dir, const TypeKey* materialType = nullptr);

}  // namespace engine
