// One physics step of the enemies' state machines and the perception walks they request
// (ESEnemyControl's physics-step hook; each calm enemy has ESEnemy re-evaluate whom it sees and hears),
// for n enemies of the shipped template in a large test level: a 130 m square with rows of walls. The
// engine runs whole frames of one physics step each; the time measured is that of the systems' physics
// step hooks alone, between two clock behaviours created before and after the systems.
//
//   Spread12: one guard per 12 m grid cell (about the density of the enemies' test level, six guards in
//           36 x 28 m), the level growing with n: the targets inside a cone or in earshot stay about
//           the same in number.
//   Spread6: the same at 6 m, four times as dense: more targets per cone, more rays.
//   Crowded: all n guards in one 36 m square: the density, and so the rays and the list entries per
//           guard, grow with n.
//
// "allocs/step" counts the heap allocations (a replaced global operator new) made inside the time
// measured, per step: the goal is none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/modules/data/preferences.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_enemy.hpp"
#include "game/level/level_data.hpp"
#include "game/systems/cs_character_ragdoll.hpp"
#include "game/systems/es_enemy.hpp"
#include "game/systems/es_enemy_control.hpp"

// Every allocation of the program goes through here; counted between Start and Stop.
namespace bench_alloc {
std::atomic<long> g_allocations{0};
bool g_counting = false;
void Start() {
  g_allocations = 0;
  g_counting = true;
}
void Stop() { g_counting = false; }
long Count() { return g_allocations; }
}  // namespace bench_alloc

// Out of line, so that the compiler does not pair the malloc inside with deletes it inlines elsewhere.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (bench_alloc::g_counting) ++bench_alloc::g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kMaxPerRow = 20;  // 400 guards in 20 rows
constexpr float kCrowdedSize = 36.f;

// Notes the time at each physics step; one made before the systems and one after bracket their hooks,
// and count the allocations between them.
class StepClock final : public engine::Behaviour {
  ENGINE_OBJECT(StepClock, engine::Behaviour)

 public:
  std::chrono::steady_clock::time_point at;
  int steps = 0;
  // Casts one ray first, so that the physics world's first-cast-of-the-frame sync of the colliders the
  // animation moved happens before the clock is read (the physics step would make it otherwise).
  bool syncFirst = false;
  // The clock before the systems starts counting, the one after stops it.
  bool startsCount = false;
  long allocations = 0;
  void OnFixedUpdate() override {
    if (!startsCount) {
      bench_alloc::Stop();
      allocations = bench_alloc::Count();
    }
    if (syncFirst) {
      engine::RaycastHit hit;
      engine::Physics::Raycast(engine::Vec3(0.f, 100.f, 0.f), engine::Vec3(0.f, 1.f, 0.f), hit, 1.f);
    }
    at = std::chrono::steady_clock::now();
    ++steps;
    if (startsCount) bench_alloc::Start();
  }
};

template <class T>
T& Make(engine::Engine& engine, const char* name) {
  auto o = std::make_unique<engine::SceneObject>(name);
  T& c = o->AddComponent<T>();
  engine.activeScene().Adopt(std::move(o));
  return c;
}

struct EnemyLevel {
  engine::Engine engine{engine::EngineOptions{true, 0.02}};
  engine::AssetDatabase assets;
  game::ESEnemyControl* control = nullptr;
  StepClock* before = nullptr;
  StepClock* after = nullptr;
  std::vector<game::CEnemy*> enemies;

  // spacing 0: crowded.
  EnemyLevel(int n, float spacing) {
    const bool crowded = spacing <= 0.f;
    const float levelSize = crowded ? kCrowdedSize + 10.f : spacing * (kMaxPerRow + 1);
    engine::Log::SetConsoleEnabled(false);
    corvane::Preferences::Install(nullptr);  // memory only
    engine::Random::Seed(7);
    Make<game::MData>(engine, "MData");
    auto config = std::make_unique<engine::SceneObject>("MConfig");
    game::MConfig& c = config->AddComponent<game::MConfig>();
    c.SetDevConfig(assets.Load<game::DevConfig>("configs/dev.asset.json"));
    c.SetCoreConfig(assets.Load<game::CoreConfig>("configs/core.asset.json"));
    c.SetLevelsConfig(assets.Load<game::LevelsConfig>("configs/levels.asset.json"));
    engine.activeScene().Adopt(std::move(config));
    game::MWorld& world = Make<game::MWorld>(engine, "MWorld");
    Make<game::MGame>(engine, "MGame");

    auto levelObject = std::make_unique<engine::SceneObject>("TestLevel");
    game::LevelData& level = levelObject->AddComponent<game::LevelData>();
    engine::SceneObject& root = engine.activeScene().Adopt(std::move(levelObject));
    auto box = [&](const engine::Vec3& at, const engine::Vec3& size) {
      engine::SceneObject& b = root.CreateChild("Geometry");
      b.transform().SetPosition(at);
      b.transform().SetLocalScale(size);
      b.AddComponent<engine::BoxCollider>();
    };
    box({0.f, -0.25f, 0.f}, {levelSize, 0.5f, levelSize});
    // Rows of wall pieces with gaps: some sight lines are blocked, most are open.
    for (float z = -levelSize / 2 + 9.f; z < levelSize / 2; z += 18.f)
      for (float x = -levelSize / 2 + 6.f; x < levelSize / 2; x += 16.f) box({x, 1.5f, z}, {8.f, 3.f, 0.4f});
    world.CurrentLevel = engine::Ref<game::LevelData>(&level);

    before = &Make<StepClock>(engine, "ClockBefore");
    before->startsCount = true;
    auto systems = std::make_unique<engine::SceneObject>("Systems");
    systems->AddComponent<game::ESEnemy>();
    control = &systems->AddComponent<game::ESEnemyControl>();
    systems->AddComponent<game::CSCharacterRagdoll>();
    engine.activeScene().Adopt(std::move(systems));
    after = &Make<StepClock>(engine, "ClockAfter");

    auto tmpl = assets.Load<engine::Template>("prefabs/enemies/enemy.prefab.json");
    auto sentry = assets.Load<game::EnemyConfig>("configs/enemy_sentry.asset.json");
    auto patroller = assets.Load<game::EnemyConfig>("configs/enemy_patroller.asset.json");
    const int perRow = crowded ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))) : kMaxPerRow;
    const float cell = crowded ? kCrowdedSize / static_cast<float>(perRow) : spacing;
    const float origin = crowded ? -kCrowdedSize / 2 : -levelSize / 2 + spacing;
    for (int i = 0; i < n; ++i) {
      const engine::Vec3 at(origin + cell * static_cast<float>(i % perRow) + engine::Random::Range(-1.f, 1.f), 0.f,
                            origin + cell * static_cast<float>(i / perRow) + engine::Random::Range(-1.f, 1.f));
      engine::SceneObject& e = engine::Instantiate(*tmpl, at, engine::math::Euler(0.f, engine::Random::Range(0.f, 360.f), 0.f),
                                                   &root.transform());
      game::CEnemy* enemy = e.GetComponent<game::CEnemy>();
      enemy->SetConfig(i % 2 ? patroller : sentry);
      enemies.push_back(enemy);
    }
    // Registered with the systems at the end of the first frame, colliders synced by the physics step.
    engine.Step();
    engine.Step();
    if (control->AffectedEntities().size() != static_cast<std::size_t>(n))
      throw std::runtime_error("the enemies did not all join ESEnemyControl");
  }
};

void Step(benchmark::State& state, float spacing) {
  EnemyLevel level(static_cast<int>(state.range(0)), spacing);
  level.before->syncFirst = state.range(1) != 0;
  // Warm-up: the systems' buffers reach their working size.
  for (int i = 0; i < 10; ++i) level.engine.Step();
  long allocations = 0;
  for (auto _ : state) {
    const int steps = level.after->steps;
    level.engine.Step();
    if (level.after->steps != steps + 1 || level.before->steps != level.after->steps)
      throw std::runtime_error("a frame did not make exactly one physics step");
    state.SetIterationTime(std::chrono::duration<double>(level.after->at - level.before->at).count());
    allocations += level.after->allocations;
  }
  std::size_t watchers = 0, listeners = 0;
  for (const game::CEnemy* e : level.enemies) {
    watchers += e->EnemyWatchers.Count();
    listeners += e->EnemyListeners.Count();
  }
  const double n = static_cast<double>(state.range(0));
  state.counters["pairs"] = n * (n - 1.0);
  state.counters["seenPerEnemy"] = static_cast<double>(watchers) / n;
  state.counters["heardPerEnemy"] = static_cast<double>(listeners) / n;
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_EnemyStep_Spread12(benchmark::State& state) { Step(state, 12.f); }
void BM_EnemyStep_Spread6(benchmark::State& state) { Step(state, 6.f); }
void BM_EnemyStep_Crowded(benchmark::State& state) { Step(state, 0.f); }

}  // namespace

// Second argument 1: the collider sync of the first cast is left out of the time (see StepClock).
BENCHMARK(BM_EnemyStep_Spread12)
    ->ArgsProduct({{10, 50, 100, 200, 400}, {0, 1}})
    ->ArgNames({"n", "syncFirst"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemyStep_Spread6)
    ->ArgsProduct({{10, 50, 100, 200, 400}, {0, 1}})
    ->ArgNames({"n", "syncFirst"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemyStep_Crowded)
    ->ArgsProduct({{10, 50, 100, 200, 400}, {1}})
    ->ArgNames({"n", "syncFirst"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
