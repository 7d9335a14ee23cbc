// Fuzzes the content loaders: the JSON parser and its error positions, the field loader for every field
// kind, template compilation (nested instances, overrides, references), scenes, configuration assets
// and materials; then builds what loaded, adopts it into a scene, writes its fields back and tears it
// down. The first byte picks the kind of file: 'p' template, 's' scene, 'a' asset, 'm' material.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/content/asset_database.hpp"
#include "engine/content/json_field_writer.hpp"
#include "engine/content/scene_description.hpp"
#include "engine/content/template.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/support/content_types.hpp"

namespace fuzz {
using namespace engine;

// One instance serves all inputs of a process. The process ID in the folder name keeps fuzzers
// running side by side out of each other's files.
struct World {
  std::filesystem::path root;
  std::unique_ptr<Engine> engine;

  World() {
    Log::SetConsoleEnabled(false);
    root = std::filesystem::temp_directory_path() / ("corvane-fuzz-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "prefabs");
    std::filesystem::create_directories(root / "configs");
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "materials");
    // These two files stay fixed while inputs overwrite only the "in" files, so an input can refer
    // to them by path.
    Put("configs/base.asset.json", R"({"type": "ContentTestSpawnConfig", "lives": 1, "table": {"Idle": [1, 2]}})");
    Put("prefabs/gun.prefab.json",
        R"({"name": "Gun", "components": [{"type": "ContentMarker", "other": "Barrel"}],
            "children": [{"name": "Barrel", "components": [{"type": "ContentProbe", "target": ""}]}]})");
    engine = std::make_unique<Engine>();
  }
  ~World() {
    engine.reset();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Put(const std::string& relative, std::string_view text) const {
    // The temporary stream truncates the old text and closes at the end of the statement, so a
    // loader that opens the file next sees all of it.
    std::ofstream(root / relative, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

// The JSON is built and dropped: the run is only after crashes and sanitizer reports in the
// writing.
void WriteBack(SceneObject& root) {
  root.ForEachInHierarchy([&](SceneObject& o) {
    for (int i = 1; i < o.componentCount(); ++i) {
      nlohmann::json out;
      JsonFieldWriter writer(out, &root);
      o.GetComponentAt(i).VisitFields(writer);
      (void)out.dump();
    }
  });
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::World world;
  // The kind is read from data[0], so an empty input has to leave first.
  if (size == 0) return 0;
  static constexpr const char* kFiles[] = {"prefabs/in.prefab.json", "scenes/in.scene.json", "configs/in.asset.json",
                                           "materials/in.material.json"};
  // Any other first byte still picks a kind by remainder: 'b' is 98, and 98 % 4 = 2 makes it an
  // asset. The letters need their own cases, since 's' is 115 and would give 3.
  int kind = data[0] == 'p' ? 0 : data[0] == 's' ? 1 : data[0] == 'a' ? 2 : data[0] == 'm' ? 3 : data[0] % 4;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  world.Put(kFiles[kind], text);

  // Made anew for each input, because inputs of one kind all reuse the same path and must not meet
  // an earlier one's state.
  engine::AssetDatabase assets(world.root);
  assets.SetMaterialType(&engine::TypeKeyOf<engine::testing::ContentTestMaterial>());
  engine::ContentDiagnostics errors;
  auto asset = assets.LoadAsset(kFiles[kind], engine::TypeKeyOf<engine::Asset>(), errors);
  for (const auto& e : errors.errors()) (void)e.Line();

  engine::Scene& scene = world.engine->activeScene();
  // A failed load leaves asset null; both casts then give null too, and no branch runs.
  if (auto t = std::dynamic_pointer_cast<engine::Template>(asset)) {
    engine::SceneObject& root = scene.Adopt(t->Build());
    fuzz::WriteBack(root);
    // Destroyed at once, since the scene outlives this call and would otherwise carry objects into
    // the next input.
    engine::Engine::DestroyNow(root);
  } else if (auto s = std::dynamic_pointer_cast<engine::SceneDescription>(asset)) {
    for (auto& r : s->Build()) {
      engine::SceneObject& root = scene.Adopt(std::move(r));
      fuzz::WriteBack(root);
    }
    // Clears after the loop, so the roots of one scene are all present together until the last is
    // written back.
    scene.Clear();
  } else if (asset) {
    nlohmann::json out;
    engine::JsonFieldWriter writer(out);
    asset->VisitFields(writer);
    (void)out.dump();
  }
  return 0;
}
