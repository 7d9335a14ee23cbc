#pragma once
// Loads every content file of a tree and collects every error: what `corvane-content check` runs.

#include <filesystem>

#include "engine/content/content_error.hpp"

namespace engine {

class TypeKey;

struct ContentCheckResult {
  int files = 0;  // content files loaded
  ContentDiagnostics errors;
};

// Files ending in ".json" are content and must load; other files (notes, sounds) are left alone.
// `materialType` overrides the class materials load into (see AssetDatabase::SetMaterialType).
ContentCheckResult CheckContentTree(const std::filesystem::path& dir, const TypeKey* materialType = nullptr);

}  // namespace engine
