#pragma once
// The asset database: loads content files by content path, each parsed once per run (a cache), with
// typed access. The kind of a file is its suffix:
//
//   *.prefab.json    Template            a scene-object hierarchy
//   *.scene.json     SceneDescription    a scene's root objects
//   *.material.json  the material class  fields of the class registered as "engine::Material"
//   *.asset.json     any asset class     {"type": "CoreConfig", ...fields}
//
// Failures are errors naming the file and the JSON pointer; a failed load returns null and leaves
// nothing behind (a failed file stays failed for the run, and is reported once).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/content/content_error.hpp"
#include "engine/content/content_root.hpp"
#include "engine/content/json_field_reader.hpp"
#include "engine/core/asset.hpp"

namespace engine {

class Template;
class SceneDescription;

class AssetDatabase final : public AssetRefResolver {
 public:
  explicit AssetDatabase(std::filesystem::path root = ContentRoot::DefaultDir());
  ~AssetDatabase() override;
  AssetDatabase(const AssetDatabase&) = delete;
  AssetDatabase& operator=(const AssetDatabase&) = delete;

  const ContentRoot& root() const { return root_; }

  // Typed access; each error is logged as one line, and the result is null on failure.
  template <class T>
  AssetRef<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(LoadAsset(path, TypeKeyOf<T>()));
  }
  std::shared_ptr<Asset> LoadAsset(std::string_view path, const TypeKey& expected);
  // Same, collecting the errors instead of logging them (the content checker).
  std::shared_ptr<Asset> LoadAsset(std::string_view path, const TypeKey& expected, ContentDiagnostics& errors);

  // The class that `*.material.json` files load into; by default the one named "engine::Material".
  void SetMaterialType(const TypeKey* type) { materialType_ = type; }
  const TypeKey* materialType() const;

  // Forgets every cached asset (holders keep theirs).
  void Clear();
  // Files read and parsed so far in this database's life.
  int parseCount() const { return parseCount_; }

  // A reference written in another content file.
  std::shared_ptr<Asset> ResolveAsset(std::string_view path, const TypeKey& expected, std::string_view file,
                                      std::string_view pointer, ContentDiagnostics& errors) override;

 private:
  enum class State { Loading, Loaded, Failed };
  struct Entry {
    State state = State::Loading;
    std::shared_ptr<Asset> asset;
  };

  // `file`/`pointer` name where the request comes from (empty for a request from code).
  std::shared_ptr<Asset> Load(std::string_view path, const TypeKey& expected, std::string_view file,
                              std::string_view pointer, ContentDiagnostics& errors);
  std::shared_ptr<Asset> LoadFile(const ContentRoot::Resolved& resolved, ContentDiagnostics& errors);
  std::shared_ptr<Asset> LoadFields(const std::string& contentPath, const nlohmann::json& doc, bool material,
                                    ContentDiagnostics& errors);

  ContentRoot root_;
  const TypeKey* materialType_ = nullptr;
  std::unordered_map<std::string, Entry> cache_;
  int parseCount_ = 0;
};

}  // namespace engine
