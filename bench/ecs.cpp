// The entity layer under churn: 10,000 entities, 8 component types, 20 entity-filtered systems with mixed
// required / excluded filters.
//
//   BM_ChurnFrame      one frame in which 10% of the entities switch one component on or off: the switches,
//                      the entities' recomputation in the after-update step, and every system taking and
//                      dropping entities. Reported per entity switch.
//   BM_ChurnFrameNoSystems  the same switches with no system listening: the switch, the flag and the
//                      recomputation alone.
//   BM_ChurnFrameSameEntities(NoSystems)  the same, but the same 10% switch every frame: their memory
//                      stays in cache, so the difference to the two above is the cost of finding the
//                      switched entities cold.
//   BM_IdleFrame       the same world with no switch: the fixed cost per frame (every entity's after-update
//                      step, the systems' hooks).
//   BM_SceneUnload     destroying the level that holds all 10,000 entities (every entity leaves every
//                      system). Reported per entity; BM_SceneUnloadNoSystems is the engine's own share.
//   BM_HashSetFloor    the floor: hash-set insertions and removals (std::unordered_set of pointers holding
//                      10,000), reported per operation.
//
// "changes" counts system memberships gained or lost (OnEntityRegistered + OnEntityUnregistered calls).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "framework/core/ecs/on_entity_system.hpp"

namespace {

using corvane::Entity;
using corvane::EntityComponent;
using corvane::OnEntitySystem;

constexpr int kEntities = 10000;
constexpr int kSwitchesPerFrame = kEntities / 10;
constexpr int kTypes = 8;

template <int N>
class CBench final : public EntityComponent<CBench<N>> {
  ENGINE_OBJECT(CBench, corvane::EntityComponent<CBench<N>>)
};

const engine::TypeKey* TypeOf(int i) {
  static const std::array<const engine::TypeKey*, kTypes> types = {
      &CBench<0>::StaticType(), &CBench<1>::StaticType(), &CBench<2>::StaticType(), &CBench<3>::StaticType(),
      &CBench<4>::StaticType(), &CBench<5>::StaticType(), &CBench<6>::StaticType(), &CBench<7>::StaticType()};
  return types[static_cast<std::size_t>(i)];
}

struct Filter {
  std::vector<int> required;
  std::vector<int> excluded;
};
// Singles, pairs, triples, exclusions, and one system that only excludes.
const Filter kFilters[20] = {
    {{0}, {}},       {{1}, {}},       {{2}, {}},      {{3}, {}},         {{0, 1}, {}},
    {{1, 2}, {}},    {{2, 3}, {}},    {{3, 4}, {}},   {{4, 5}, {}},      {{5, 6}, {}},
    {{6, 7}, {}},    {{0}, {7}},      {{1}, {6}},     {{2, 4}, {0}},     {{5}, {1, 2}},
    {{6}, {}},       {{7}, {3}},      {{}, {4}},      {{0, 2, 4}, {}},   {{1, 3, 5}, {7}},
};

std::uint64_t g_changes = 0;

template <int N>
class ESBench final : public OnEntitySystem {
  ENGINE_OBJECT(ESBench, corvane::OnEntitySystem)

 public:
  std::vector<const engine::TypeKey*> AdditionalRequiredComponents() const override { return Types(kFilters[N].required); }
  std::vector<const engine::TypeKey*> AdditionalExcludedComponents() const override { return Types(kFilters[N].excluded); }
  void OnEntityRegistered(Entity&) override { ++g_changes; }
  void OnEntityUnregistered(Entity&) override { ++g_changes; }

 private:
  static std::vector<const engine::TypeKey*> Types(const std::vector<int>& ids) {
    std::vector<const engine::TypeKey*> out;
    for (int i : ids) out.push_back(TypeOf(i));
    return out;
  }
};

template <int... N>
void AddSystems(engine::SceneObject& go, std::integer_sequence<int, N...>) {
  (go.AddComponent<ESBench<N>>(), ...);
}
template <int... N>
void AddComponents(engine::SceneObject& go, std::integer_sequence<int, N...>) {
  (go.AddComponent<CBench<N>>(), ...);
}

// An engine with the systems and a level of entities, all computed and sorted into the systems.
class World {
 public:
  explicit World(bool withSystems = true) : rng_(12345) {
    engine::Log::SetEnabled(false);
    if (withSystems) {
      auto systems = std::make_unique<engine::SceneObject>("Systems");
      AddSystems(*systems, std::make_integer_sequence<int, 20>{});
      engine_.activeScene().Adopt(std::move(systems));
    }
    auto level = std::make_unique<engine::SceneObject>("Level");
    std::bernoulli_distribution half(0.5);
    for (int i = 0; i < kEntities; ++i) {
      auto object = std::make_unique<engine::SceneObject>("E");
      object->AddComponent<Entity>();
      AddComponents(*object, std::make_integer_sequence<int, kTypes>{});
      for (int t = 0; t < kTypes; ++t)
        if (!half(rng_)) static_cast<engine::Behaviour&>(object->GetComponentAt(2 + t)).SetEnabled(false);
      level->AddChild(std::move(object));
    }
    level_ = &engine_.activeScene().Adopt(std::move(level));
    for (int i = 0; i < level_->childCount(); ++i) {
      engine::SceneObject& o = level_->GetChild(i);
      std::array<EntityComponent<>*, kTypes> row{};
      for (int t = 0; t < kTypes; ++t) row[static_cast<std::size_t>(t)] = &static_cast<EntityComponent<>&>(o.GetComponentAt(2 + t));
      components_.push_back(row);
    }
    // Which type each switch takes, drawn once: the switch is measured, not the generator.
    std::uniform_int_distribution<int> type(0, kTypes - 1);
    types_.resize(1 << 16);
    for (std::uint8_t& t : types_) t = static_cast<std::uint8_t>(type(rng_));
    engine_.RunFrames(2);
  }
  ~World() { engine::Log::SetEnabled(true); }

  // Switches one component of each of `count` entities: a window sliding over the whole level, so
  // that every entity switches once in ten frames and is found cold; or, with `sameEntities`, the same
  // first `count` entities every frame (they stay in cache: what remains is the work itself).
  void Switch(int count, bool sameEntities = false) {
    if (sameEntities) next_ = 0;
    for (int i = 0; i < count; ++i) {
      const std::size_t type = types_[nextType_++ % types_.size()];
      EntityComponent<>& c = *components_[static_cast<std::size_t>(next_)][type];
      next_ = (next_ + 1) % kEntities;
      if (c.enabled()) {
        c.Disable();
      } else {
        c.Enable();
      }
    }
  }
  engine::Engine& engine() { return engine_; }
  engine::SceneObject& level() { return *level_; }

 private:
  engine::Engine engine_;
  std::mt19937 rng_;
  engine::SceneObject* level_ = nullptr;
  std::vector<std::array<EntityComponent<>*, kTypes>> components_;  // found once: the switch itself is measured
  std::vector<std::uint8_t> types_;
  int next_ = 0;
  std::size_t nextType_ = 0;
};

void Churn(benchmark::State& state, bool withSystems, bool sameEntities = false) {
  World world(withSystems);
  g_changes = 0;
  for (auto _ : state) {
    world.Switch(kSwitchesPerFrame, sameEntities);
    world.engine().Step();
  }
  const double switches = static_cast<double>(state.iterations()) * kSwitchesPerFrame;
  state.counters["per_switch"] = benchmark::Counter(switches, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["changes_per_switch"] = static_cast<double>(g_changes) / switches;
}
void BM_ChurnFrame(benchmark::State& state) { Churn(state, true); }
void BM_ChurnFrameNoSystems(benchmark::State& state) { Churn(state, false); }
void BM_ChurnFrameSameEntities(benchmark::State& state) { Churn(state, true, true); }
void BM_ChurnFrameSameEntitiesNoSystems(benchmark::State& state) { Churn(state, false, true); }
BENCHMARK(BM_ChurnFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrameNoSystems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrameSameEntities)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrameSameEntitiesNoSystems)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.engine().Step();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void Unload(benchmark::State& state, bool withSystems) {
  std::uint64_t changes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(withSystems);
    g_changes = 0;
    state.ResumeTiming();
    engine::Engine::DestroyNow(world->level());
    state.PauseTiming();
    changes += g_changes;
    world.reset();
    state.ResumeTiming();
  }
  const double entities = static_cast<double>(state.iterations()) * kEntities;
  state.counters["per_entity"] = benchmark::Counter(entities, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["changes_per_entity"] = static_cast<double>(changes) / entities;
}
void BM_SceneUnload(benchmark::State& state) { Unload(state, true); }
void BM_SceneUnloadNoSystems(benchmark::State& state) { Unload(state, false); }
BENCHMARK(BM_SceneUnload)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SceneUnloadNoSystems)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_HashSetFloor(benchmark::State& state) {
  std::vector<std::unique_ptr<int>> storage;
  for (int i = 0; i < 2 * kEntities; ++i) storage.push_back(std::make_unique<int>(i));
  std::unordered_set<const int*> set;
  for (int i = 0; i < kEntities; ++i) set.insert(storage[static_cast<std::size_t>(i)].get());
  // Each round moves a window of 1000 pointers out of the set and another 1000 in.
  std::size_t out = 0, in = kEntities;
  for (auto _ : state) {
    for (int i = 0; i < kSwitchesPerFrame; ++i) {
      set.erase(storage[out].get());
      set.insert(storage[in].get());
      out = (out + 1) % storage.size();
      in = (in + 1) % storage.size();
    }
    benchmark::DoNotOptimize(set.size());
  }
  const double ops = static_cast<double>(state.iterations()) * kSwitchesPerFrame * 2;
  state.counters["per_op"] = benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HashSetFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
