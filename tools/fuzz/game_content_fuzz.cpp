// Fuzzes the game's own content as the game and its checker load it: a copy of the shipped content tree
// in which one file is replaced by the input, loaded through the asset database with every game class
// registered (so each configuration's, material's, sprite's and clip's load hook runs), then built:
// scenes and other templates detached, levels and the hero instantiated in a scratch engine and checked
// as before play, configurations written back, level lists checked. Inputs that replace a scene or a
// manager also run the start check over the tree.
//
// An input is "<content path>\n<file text>"; a path that names no file of the tree picks one by hash, so
// the fuzzer's mutations of the path still land somewhere.
#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/content_root.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/json_document.hpp"
#include "engine/content/json_field_writer.hpp"
#include "engine/content/scene_description.hpp"
#include "engine/content/template.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/app_core/start_content_check.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/components/c_player.hpp"
#include "game/configs/camera_config.hpp"
#include "game/configs/core_config.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_check.hpp"
#include "game/level/level_data.hpp"

namespace fuzz {
namespace fs = std::filesystem;

// Every scene load synthesises the music bed; its 32 bars take seconds under the sanitizers, so the copy
// plays 4 at the fastest tempo (tools/fuzz/content-seeds cuts its seed the same way).
constexpr const char* kMusic = "sounds/music_bed.asset.json";

void ShortenMusic(const fs::path& file) {
  std::string text, why;
  if (!engine::ReadTextFile(file, text, why)) return;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || !doc.contains("bars")) return;
  doc["bars"] = 4;
  doc["tempo"] = 200;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << doc.dump();
}

struct Tree {
  fs::path root;
  std::vector<std::string> files;     // content paths, sorted
  std::vector<std::string> original;  // their texts, to put back after each input
  std::unique_ptr<engine::Engine> engine;

  Tree() {
    engine::Log::SetConsoleEnabled(false);
    root = fs::temp_directory_path() / ("corvane-fuzz-game-content-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(engine::ContentRoot::DefaultDir(), root, fs::copy_options::recursive);
    ShortenMusic(root / kMusic);
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file() && entry.path().extension() == ".json")
        files.push_back(entry.path().lexically_relative(root).generic_string());
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
      std::string text, why;
      engine::ReadTextFile(root / f, text, why);
      original.push_back(std::move(text));
    }
    engine = std::make_unique<engine::Engine>();
  }
  ~Tree() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Put(std::size_t index, std::string_view text) const {
    std::ofstream(root / files[index], std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::size_t Pick(std::string_view path) const {
    auto it = std::lower_bound(files.begin(), files.end(), path);
    if (it != files.end() && *it == path) return static_cast<std::size_t>(it - files.begin());
    std::size_t hash = 0;
    for (char c : path) hash = hash * 31 + static_cast<unsigned char>(c);
    return hash % files.size();
  }
};

// What the start check inspects itself: the scenes and the manager templates they hold. (It loads the
// configurations too, but those are loaded and checked above at a fraction of its cost.)
bool FeedsTheStart(std::string_view path) {
  return path.starts_with("scenes/") || path.starts_with("prefabs/managers/");
}

bool RootCarries(const engine::Template& t, const engine::TypeKey& type) {
  for (const auto& c : t.root().components)
    if (c.type == &type) return true;
  return false;
}

// The rope's reach the levels are checked against: the tree's CoreConfig and CameraConfig, as the game
// aims.
game::ShotReach Reach(engine::AssetDatabase& assets) {
  engine::ContentDiagnostics ignored;
  auto core = std::dynamic_pointer_cast<game::CoreConfig>(
      assets.LoadAsset("configs/core.asset.json", engine::TypeKeyOf<engine::Asset>(), ignored));
  auto camera = std::dynamic_pointer_cast<game::CameraConfig>(
      assets.LoadAsset("configs/camera.asset.json", engine::TypeKeyOf<engine::Asset>(), ignored));
  if (!core) core = std::make_shared<game::CoreConfig>();
  if (!camera) camera = std::make_shared<game::CameraConfig>();
  return game::ShotReach::Of(*core, *camera);
}

void CheckTemplate(const engine::Template& t, engine::AssetDatabase& assets) {
  const bool level = RootCarries(t, game::LevelData::StaticType());
  const bool hero = RootCarries(t, game::CPlayer::StaticType());
  if (!level && !hero) {
    (void)t.Build();  // detached: no lifecycle, as the start check builds what it inspects
    return;
  }
  engine::SceneObject& root = engine::Instantiate(t);
  std::vector<std::string> problems;
  if (level)
    problems = game::LevelCheck::CheckLevel(root, Reach(assets));
  else
    game::LevelCheck::CheckHero(root, problems);
  engine::Engine::DestroyNow(root);
}

void CheckScene(const engine::SceneDescription& s) {
  std::vector<std::string> problems;
  for (auto& r : s.Build())
    r->ForEachInHierarchy([&](engine::SceneObject& o) {
      if (auto* camera = o.GetComponent<game::MCamera>()) game::LevelCheck::CheckCamera(*camera, problems);
    });
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Tree tree;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::size_t index = tree.Pick(input.substr(0, newline));
  const std::string& path = tree.files[index];
  tree.Put(index, input.substr(newline + 1));

  {
    engine::AssetDatabase assets(tree.root);
    engine::ContentDiagnostics errors;
    auto asset = assets.LoadAsset(path, engine::TypeKeyOf<engine::Asset>(), errors);
    if (auto t = std::dynamic_pointer_cast<engine::Template>(asset)) {
      fuzz::CheckTemplate(*t, assets);
    } else if (auto s = std::dynamic_pointer_cast<engine::SceneDescription>(asset)) {
      fuzz::CheckScene(*s);
    } else if (asset) {
      nlohmann::json out;
      engine::JsonFieldWriter writer(out);
      asset->VisitFields(writer);
      (void)out.dump();
      if (auto levels = std::dynamic_pointer_cast<game::LevelsConfig>(asset)) (void)levels->Problems();
    }
    if (fuzz::FeedsTheStart(path)) game::CheckStartContent(assets, errors);
    for (const auto& e : errors.errors()) (void)e.Line();
  }
  tree.Put(index, tree.original[index]);
  return 0;
}
