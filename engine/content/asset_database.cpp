/*
 * Turns content paths into shared assets, reading a file on first request and answering later ones
 * from a cache keyed by resolved path. Public entry points all funnel into Load, which resolves
 * the path, tracks the state of the cache entry and checks the type; LoadFile picks a loader by
 * file suffix. Loaders are handed this database so that references inside a file can be resolved
 * while it loads, which makes Load re-entrant. Failure is judged by whether the shared error list
 * grew, so loaders must report problems there.
 */
#include "engine/content/asset_database.hpp"

#include <exception>

#include "engine/content/json_document.hpp"
#include "engine/content/scene_description.hpp"
#include "engine/content/template.hpp"
#include "engine/content/template_compiler.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {
using json = nlohmann::json;

constexpr std::string_view kTemplateSuffix = ".prefab.json";
constexpr std::string_view kSceneSuffix = ".scene.json";
constexpr std::string_view kMaterialSuffix = ".material.json";
constexpr std::string_view kAssetSuffix = ".asset.json";
// Passed to the field reader for .asset.json files, where this key has already been used to choose
// the class.
constexpr std::string_view kTypeKey[] = {"type"};

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a string shorter than the
  // suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "prefabs/enemy.prefab.json" -> "enemy"
std::string Stem(std::string_view contentPath, std::string_view suffix) {
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name. The path
  // must end in the suffix, or the length below would be wrong.
  std::string_view name = contentPath.substr(contentPath.rfind('/') + 1);
  return std::string(name.substr(0, name.size() - suffix.size()));
}
}  // namespace

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {}
AssetDatabase::~AssetDatabase() = default;

const TypeKey* AssetDatabase::materialType() const {
  // The fallback is looked up on each call and may be null, which LoadFields reports as an error.
  return materialType_ ? materialType_ : TypeKey::Find("engine::Material");
}

// Forgets failures as well as assets, so a file that failed is read again on its next request.
// Assets still held elsewhere live on, but a new load makes a separate object.
void AssetDatabase::Clear() { cache_.clear(); }

std::shared_ptr<Asset> AssetDatabase::LoadAsset(std::string_view path, const TypeKey& expected) {
  ContentDiagnostics errors;
  auto asset = Load(path, expected, {}, {}, errors);
  for (const auto& e : errors.errors()) Log::Error(e.Line());
  return asset;
}

std::shared_ptr<Asset> AssetDatabase::LoadAsset(std::string_view path, const TypeKey& expected,
                                                ContentDiagnostics& errors) {
  return Load(path, expected, {}, {}, errors);
}

// For references met inside content: file and pointer say where the reference stands, and errors
// about it are reported there. An empty file would make Load treat the request as coming from
// code.
std::shared_ptr<Asset> AssetDatabase::ResolveAsset(std::string_view path, const TypeKey& expected,
                                                   std::string_view file, std::string_view pointer,
                                                   ContentDiagnostics& errors) {
  return Load(path, expected, file, pointer, errors);
}

std::shared_ptr<Asset> AssetDatabase::Load(std::string_view path, const TypeKey& expected, std::string_view file,
                                           std::string_view pointer, ContentDiagnostics& errors) {
  // A request from code names the requested path as the file; one from content names the referrer.
  const bool fromContent = !file.empty();
  std::string where = fromContent ? std::string(file) : std::string(path);
  std::string why;
  auto resolved = root_.Resolve(path, why);
  if (!resolved) {
    errors.Add(where, std::string(pointer), why);
    return nullptr;
  }
  const std::string& key = resolved->contentPath;
  // Errors for a request from code name the resolved path once it is known.
  if (!fromContent) where = key;

  std::shared_ptr<Asset> asset;
  if (auto it = cache_.find(key); it != cache_.end()) {
    switch (it->second.state) {
      case State::Loading:
        // If a.prefab.json refers to b.prefab.json and b refers back to a, the second request for
        // a ends here. The added error makes b fail, and then a.
        errors.Add(where, std::string(pointer), "circular reference to '" + key + "'");
        return nullptr;
      case State::Failed:
        errors.Add(where, std::string(pointer), "'" + key + "' failed to load earlier in this run");
        return nullptr;
      case State::Loaded: asset = it->second.asset; break;
    }
  } else {
    // Entered before the file is read, so that a reference back to it finds an entry instead of
    // loading the file again without end.
    cache_[key] = Entry{};
    std::size_t before = errors.size();
    try {
      asset = LoadFile(*resolved, errors);
    } catch (const std::exception& e) {
      // Turning the exception into an error lets the entry be marked as failed below; otherwise it
      // would keep the state it had during the load.
      errors.Add(key, "", std::string("loading failed: ") + e.what());
      asset = nullptr;
    }
    Entry& entry = cache_[key];
    // A loader may return an asset and still have added errors, as the template and scene branches
    // do not check for them. Errors from nested loads count as well, so a broken reference fails
    // the file that holds it.
    if (!asset || errors.size() != before) {
      entry = Entry{State::Failed, nullptr};
      return nullptr;
    }
    entry = Entry{State::Loaded, asset};
  }
  // Checked after caching and on cache hits too. A mismatch fails only this request; the asset
  // stays loaded for callers that expect its real type.
  if (!asset->GetType().IsA(expected)) {
    errors.Add(where, std::string(pointer),
               "'" + key + "' is a " + std::string(asset->GetType().Name()) + ", expected " + std::string(expected.Name()));
    return nullptr;
  }
  return asset;
}

std::shared_ptr<Asset> AssetDatabase::LoadFile(const ContentRoot::Resolved& resolved, ContentDiagnostics& errors) {
  const std::string& path = resolved.contentPath;
  const bool isTemplate = EndsWith(path, kTemplateSuffix), isScene = EndsWith(path, kSceneSuffix),
             isMaterial = EndsWith(path, kMaterialSuffix), isAsset = EndsWith(path, kAssetSuffix);
  if (!isTemplate && !isScene && !isMaterial && !isAsset) {
    errors.Add(path, "", "unknown kind of content file (expected *.prefab.json, *.scene.json, *.material.json or *.asset.json)");
    return nullptr;
  }
  std::string text, why;
  if (!ReadTextFile(resolved.file, text, why)) {
    errors.Add(path, "", why);
    return nullptr;
  }
  // Counts texts handed to the parser, including those that turn out to be malformed; cache hits
  // do not add to it.
  ++parseCount_;
  auto doc = ParseJson(text, path, errors);
  if (!doc) return nullptr;

  if (isTemplate) {
    auto t = std::make_shared<Template>();
    std::string stem = Stem(path, kTemplateSuffix);
    // The compiler fills the prototype owned by the new template, and gets this database to
    // resolve references with.
    TemplateCompiler(*this, path, errors, t->prototype()).CompileTemplate(*doc, stem);
    if (t->objectCount() == 0) return nullptr;
    t->SetName(stem);
    t->SetContentPath(path);
    return t;
  }
  if (isScene) {
    auto s = std::make_shared<SceneDescription>();
    TemplateCompiler(*this, path, errors, s->prototype()).CompileScene(*doc);
    s->SetName(Stem(path, kSceneSuffix));
    s->SetContentPath(path);
    return s;
  }
  return LoadFields(path, *doc, isMaterial, errors);
}

// Builds an asset from a flat JSON object: choose the class, create a default instance, then let
// it pull its own fields through the reader.
std::shared_ptr<Asset> AssetDatabase::LoadFields(const std::string& path, const json& doc, bool material,
                                                 ContentDiagnostics& errors) {
  if (!doc.is_object()) {
    errors.Add(path, "", "expected an object, got " + DescribeJson(doc));
    return nullptr;
  }
  const TypeKey* type = nullptr;
  if (material) {
    type = materialType();
    if (!type) {
      errors.Add(path, "", "no material class is registered (engine::Material)");
      return nullptr;
    }
  } else {
    auto it = doc.find("type");
    if (it == doc.end() || !it->is_string()) {
      // A missing key is reported at the document root, since "/type" would point at nothing; a
      // value of the wrong kind is reported at "/type".
      errors.Add(path, it == doc.end() ? "" : "/type",
                 it == doc.end() ? "missing \"type\": the asset class to load, such as \"CoreConfig\""
                                 : "expected the name of an asset class, got " + DescribeJson(*it));
      return nullptr;
    }
    const std::string& name = it->get_ref<const std::string&>();
    type = TypeKey::Find(name);
    if (!type) {
      errors.Add(path, "/type", "unknown asset type '" + name + "'");
      return nullptr;
    }
    // Templates and scenes are assets too, but they are built by TemplateCompiler from files with
    // their own suffixes. Requiring Asset here is what makes the static_cast below valid for a
    // class named by content.
    if (!type->IsA<Asset>() || type->IsA<Template>() || type->IsA<SceneDescription>()) {
      errors.Add(path, "/type", "'" + name + "' is not a configuration asset class");
      return nullptr;
    }
  }
  if (!type->CanCreate()) {
    errors.Add(path, material ? "" : "/type",
               "asset type '" + std::string(type->Name()) + "' cannot be created (abstract, or no default constructor)");
    return nullptr;
  }
  // release() passes ownership of the new object to the shared_ptr.
  std::shared_ptr<Asset> asset(static_cast<Asset*>(type->Create().release()));
  std::size_t before = errors.size();
  JsonFieldReader reader(doc, "", {path, &errors, this, nullptr, nullptr},
                         material ? std::span<const std::string_view>() : std::span<const std::string_view>(kTypeKey));
  asset->VisitFields(reader);
  reader.Finish(type->Name());
  // An asset with a bad field is dropped before OnLoaded, which therefore runs only when reading
  // the fields added no errors.
  if (errors.size() != before) return nullptr;
  asset->SetContentPath(path);
  // Unlike Stem, this keeps the suffix: "config/core.asset.json" is named "core.asset.json". Path
  // and name are set first so that OnLoaded can use them.
  asset->SetName(path.substr(path.rfind('/') + 1));
  asset->OnLoaded();
  return asset;
}

}  // namespace engine
