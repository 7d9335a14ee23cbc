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
#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

namespace fuzz {
using namespace engine;

ENGINE_ENUM(FuzzMode, A, B, C)

struct FuzzPair {
  int a = 0;
  std::string b;
  void VisitFields(FieldVisitor& v) {
    v.Field("a", a);
    v.Field("b", b);
  }
};

class FuzzConfig final : public Asset {
  ENGINE_OBJECT(FuzzConfig, Asset)
 public:
  int n = 0;
  EnumMap<FuzzMode, std::vector<float>> table;
  AssetRef<FuzzConfig> next;
  AssetRef<Template> spawn;
  void VisitFields(FieldVisitor& v) override {
    v.Field("n", n);
    v.Field("table", table);
    v.Field("next", next);
    v.Field("spawn", spawn);
  }
};

class FuzzMaterial final : public Asset {
  ENGINE_OBJECT(FuzzMaterial, Asset)
 public:
  std::string shader;
  Color color{1.f};
  NameMap<float> floats;
  NameMap<Vec2> textureScales;
  void VisitFields(FieldVisitor& v) override {
    v.Field("shader", shader);
    v.Field("color", color);
    v.Field("floats", floats);
    v.Field("textureScales", textureScales);
  }
};

class FuzzBehaviour final : public Behaviour {
  ENGINE_OBJECT(FuzzBehaviour, Behaviour)
 public:
  Ref<SceneObject> other;
  Ref<Transform> anchor;
  void VisitFields(FieldVisitor& v) override {
    v.Field("other", other);
    v.Field("anchor", anchor);
  }
  // Touches what it references, as a real behaviour would when it wakes.
  void OnEnable() override {
    if (other) other->GetName();
    if (anchor) anchor->position();
  }
};

class FuzzProbe final : public Component {
  ENGINE_OBJECT(FuzzProbe, Component)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.f;
  std::string label;
  FuzzMode mode = FuzzMode::A;
  Vec2 v2{0.f};
  Vec3 v3{0.f};
  Vec4 v4{0.f};
  Quat q{1.f, 0.f, 0.f, 0.f};
  AnimationCurve curve;
  std::vector<int> ints;
  std::vector<bool> bits;
  std::vector<FuzzPair> pairs;
  std::vector<std::vector<Vec3>> paths;
  std::vector<Ref<SceneObject>> targets;
  EnumMap<FuzzMode, FuzzPair> byMode;
  NameMap<float> named;
  FuzzPair pair;
  Ref<SceneObject> target;
  Ref<FuzzBehaviour> behaviour;
  AssetRef<FuzzConfig> config;
  AssetRef<Template> prefab;
  void VisitFields(FieldVisitor& v) override {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("mode", mode);
    v.Field("v2", v2);
    v.Field("v3", v3);
    v.Field("v4", v4);
    v.Field("q", q);
    v.Field("curve", curve);
    v.Field("ints", ints);
    v.Field("bits", bits);
    v.Field("pairs", pairs);
    v.Field("paths", paths);
    v.Field("targets", targets);
    v.Field("byMode", byMode);
    v.Field("named", named);
    v.Field("pair", pair);
    v.Field("target", target);
    v.Field("behaviour", behaviour);
    v.Field("config", config);
    v.Field("prefab", prefab);
  }
};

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
    Put("configs/base.asset.json", R"({"type": "FuzzConfig", "n": 1, "table": {"A": [1, 2]}})");
    Put("prefabs/gun.prefab.json",
        R"({"name": "Gun", "components": [{"type": "FuzzBehaviour", "other": "Barrel"}],
            "children": [{"name": "Barrel", "components": [{"type": "FuzzProbe", "target": ""}]}]})");
    engine = std::make_unique<Engine>();
  }
  ~World() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Put(const std::string& relative, std::string_view text) const {
    std::ofstream(root / relative, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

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
  if (size == 0) return 0;
  static constexpr const char* kFiles[] = {"prefabs/in.prefab.json", "scenes/in.scene.json", "configs/in.asset.json",
                                           "materials/in.material.json"};
  int kind = data[0] == 'p' ? 0 : data[0] == 's' ? 1 : data[0] == 'a' ? 2 : data[0] == 'm' ? 3 : data[0] % 4;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  world.Put(kFiles[kind], text);

  engine::AssetDatabase assets(world.root);
  assets.SetMaterialType(&engine::TypeKeyOf<fuzz::FuzzMaterial>());
  engine::ContentDiagnostics errors;
  auto asset = assets.LoadAsset(kFiles[kind], engine::TypeKeyOf<engine::Asset>(), errors);
  for (const auto& e : errors.errors()) (void)e.Line();

  engine::Scene& scene = world.engine->activeScene();
  if (auto t = std::dynamic_pointer_cast<engine::Template>(asset)) {
    engine::SceneObject& root = scene.Adopt(t->Build());
    fuzz::WriteBack(root);
    engine::Engine::DestroyNow(root);
  } else if (auto s = std::dynamic_pointer_cast<engine::SceneDescription>(asset)) {
    for (auto& r : s->Build()) {
      engine::SceneObject& root = scene.Adopt(std::move(r));
      fuzz::WriteBack(root);
    }
    scene.Clear();
  } else if (asset) {
    nlohmann::json out;
    engine::JsonFieldWriter writer(out);
    asset->VisitFields(writer);
    (void)out.dump();
  }
  return 0;
}
