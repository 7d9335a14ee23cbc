// Instantiating a 200-object template from the compiled cache, against spawning the same template from
// the object pool after warm-up; reactivating a hierarchy whose handlers spawn and destroy objects; and
// loading an animation curve of n and 4n keys, so that growth shows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/content/asset_database.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/core/animation_curve.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/pool/object_pool.hpp"
#include "tests/support/content_types.hpp"

namespace bench {
using namespace engine;

constexpr int kObjects = 200;

// Root, 9 limbs, 21 parts on each limb except the last, which has 22: 1 + 9 + 190 = 200 objects.
nlohmann::json MakeTemplate(const std::string& componentType) {
  using json = nlohmann::json;
  auto part = [&](const std::string& name, int i) {
    return json{{"name", name},
                {"transform", {{"position", {i * 0.1, 0, 0}}, {"rotation", {0, i * 3, 0}}}},
                {"components", json::array({{{"type", componentType},
                                              {"weight", i * 0.5},
                                              {"index", i},
                                              {"offset", {0, 1, 0}},
                                              {"label", "part"},
                                              {"root", ""}}})}};
  };
  json root = part("Root", 0);
  int made = 1;
  for (int limb = 0; limb < 9; ++limb) {
    json l = part("Limb" + std::to_string(limb), made++);
    int parts = limb == 8 ? 22 : 21;
    for (int p = 0; p < parts; ++p) l["children"].push_back(part("Part" + std::to_string(p), made++));
    root["children"].push_back(l);
  }
  return root;
}

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<AssetDatabase> assets;
  AssetRef<Template> tmpl;

  // behaviours: every object carries a behaviour (OnEnable/OnDisable on every spawn and despawn);
  // otherwise a plain data component with the same fields.
  explicit Fixture(bool behaviours) {
    Log::SetConsoleEnabled(false);
    dir = std::filesystem::temp_directory_path() / ("corvane-bench-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "prefabs");
    const TypeKey& part = behaviours ? TypeKeyOf<testing::ContentBehaviourPart>() : TypeKeyOf<testing::ContentDataPart>();
    std::ofstream(dir / "prefabs/body.prefab.json") << MakeTemplate(std::string(part.ShortName())).dump();
    engine = std::make_unique<Engine>();
    assets = std::make_unique<AssetDatabase>(dir);
    tmpl = assets->Load<Template>("prefabs/body.prefab.json");
    if (!tmpl || tmpl->objectCount() != kObjects) std::abort();
  }
  ~Fixture() {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_Instantiate200(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  for (auto _ : state) {
    SceneObject& root = Instantiate(*f.tmpl, Vec3(1.f, 0.f, 0.f), math::Identity());
    benchmark::DoNotOptimize(&root);
    state.PauseTiming();
    Engine::DestroyNow(root);
    state.ResumeTiming();
  }
  state.counters["objects"] = kObjects;
  state.counters["us_per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Instantiate200)->ArgName("behaviours")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PoolSpawn200AfterWarmUp(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  ObjectPool& pool = f.engine->CreateObject("Pool").AddComponent<ObjectPool>();
  // Warm-up: one instance that lived a frame (its behaviours started, as a returning bullet's have),
  // then parked.
  SceneObject& first = pool.Spawn(f.tmpl);
  f.engine->Step();
  pool.Despawn(first);
  float x = 0.f;
  for (auto _ : state) {
    SceneObject& o = pool.Spawn(f.tmpl, Vec3(x += 1.f, 0.f, 0.f), math::Identity());
    benchmark::DoNotOptimize(&o);
    state.PauseTiming();
    pool.Despawn(o);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PoolSpawn200AfterWarmUp)->ArgName("behaviours")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The whole round trip a bullet makes, timed together (no pause overhead in the figure).
void BM_PoolSpawnDespawn200(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  ObjectPool& pool = f.engine->CreateObject("Pool").AddComponent<ObjectPool>();
  SceneObject& first = pool.Spawn(f.tmpl);
  f.engine->Step();
  pool.Despawn(first);
  for (auto _ : state) {
    SceneObject& o = pool.Spawn(f.tmpl, Vec3(1.f, 0.f, 0.f), math::Identity());
    pool.Despawn(o);
  }
}
BENCHMARK(BM_PoolSpawnDespawn200)->ArgName("behaviours")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Building the detached hierarchy only (objects, components, fields, references), without adoption.
void BM_Build200(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  for (auto _ : state) {
    auto root = f.tmpl->Build();
    benchmark::DoNotOptimize(root.get());
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Build200)->ArgName("behaviours")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Reactivating a level of N children (each with 10 leaves) whose enable handler spawns a child, as a
// pooled spawner does: the walk over the hierarchy must not start over for every spawn.
class SpawnOnEnable final : public Behaviour {
  ENGINE_OBJECT(SpawnOnEnable, Behaviour)
 protected:
  void OnEnable() override { spawned_ = &gameObject().CreateChild("Spawned"); }
  void OnDisable() override {
    if (spawned_) Engine::DestroyNow(*spawned_);
    spawned_ = nullptr;
  }

 private:
  SceneObject* spawned_ = nullptr;
};

void BM_ReactivateWithSpawningHandlers(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  SceneObject& level = engine.activeScene().Adopt(std::make_unique<SceneObject>("Level"));
  for (int i = 0; i < state.range(0); ++i) {
    SceneObject& child = level.CreateChild("Child");
    for (int j = 0; j < 10; ++j) child.CreateChild("Leaf");
    child.AddComponent<SpawnOnEnable>();
  }
  for (auto _ : state) {
    level.SetActive(false);
    level.SetActive(true);
  }
}
BENCHMARK(BM_ReactivateWithSpawningHandlers)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// A configuration asset holding one curve, loaded from its file as the game loads CurvesConfig.
class BenchCurveAsset final : public Asset {
  ENGINE_OBJECT(BenchCurveAsset, Asset)
 public:
  AnimationCurve curve;
  void VisitFields(FieldVisitor& v) override {
    Asset::VisitFields(v);
    v.Field("curve", curve);
  }
};

// Reading, parsing and loading the fields of a curve of N keys: at 4N a linear loader takes about four
// times as long as at N.
void BM_LoadCurve(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  const auto keys = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("corvane-bench-curve-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  nlohmann::json curve = nlohmann::json::array();
  for (std::size_t i = 0; i < keys; ++i) {
    const double t = static_cast<double>(i) * 0.01;
    curve.push_back({{"time", t}, {"value", t * 0.5}, {"inTangent", 0.5}, {"outTangent", 0.5}});
  }
  std::ofstream(dir / "curve.asset.json") << nlohmann::json{{"type", "BenchCurveAsset"}, {"curve", curve}}.dump();
  for (auto _ : state) {
    AssetDatabase assets(dir);
    AssetRef<BenchCurveAsset> loaded = assets.Load<BenchCurveAsset>("curve.asset.json");
    if (!loaded || loaded->curve.keys().size() != keys) std::abort();
    benchmark::DoNotOptimize(loaded.get());
  }
  std::filesystem::remove_all(dir);
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(keys),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadCurve)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace bench
