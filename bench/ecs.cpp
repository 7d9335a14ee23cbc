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
//   BM_ChurnFrameWithSubscribers  BM_ChurnFrame with a subscriber on each of the registry's three streams,
//                      subscribed before the systems: every recomputation reaches the subscriber too, in
//                      its place among the systems.
//   BM_IdleFrame       the same world with no switch: the fixed cost per frame (every entity's after-update
//                      step, the systems' hooks).
//   BM_SceneUnload     destroying the level that holds all 10,000 entities (every entity leaves every
//                      system). Reported per entity; BM_SceneUnloadNoSystems is the engine's own share.
//   BM_HashSetFloor    the floor: hash-set insertions and removals (std::unordered_set of pointers holding
//                      10,000), reported per operation.
//   BM_HashSetFloorReplayed  the same membership changes as BM_ChurnFrame's, replayed on one
//                      std::unordered_set per system: what plain hash sets would pay for this churn.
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
#include "engine/reactive/subscription_bag.hpp"
#include "framework/core/ecs/entities_container.hpp"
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
constexpr std::size_t kTypeDraws = 1 << 16;  // a power of two: taking the next draw is a mask, not a division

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

// While set, every membership change is written down: the replayed floor repeats them on plain hash sets.
struct MembershipChange {
  int system;
  const Entity* entity;
  bool joined;
};
std::vector<MembershipChange>* g_record = nullptr;

template <int N>
class ESBench final : public OnEntitySystem {
  ENGINE_OBJECT(ESBench, corvane::OnEntitySystem)

 public:
  std::vector<const engine::TypeKey*> AdditionalRequiredComponents() const override { return Types(kFilters[N].required); }
  std::vector<const engine::TypeKey*> AdditionalExcludedComponents() const override { return Types(kFilters[N].excluded); }
  void OnEntityRegistered(Entity& e) override {
    ++g_changes;
    if (g_record) g_record->push_back({N, &e, true});
  }
  void OnEntityUnregistered(Entity& e) override {
    ++g_changes;
    if (g_record) g_record->push_back({N, &e, false});
  }

 private:
  static std::vector<const engine::TypeKey*> Types(const std::vector<int>& ids) {
    std::vector<const engine::TypeKey*> out;
    for (int i : ids) out.push_back(TypeOf(i));
    return out;
  }
};

template <int... N>
void ForEachSystem(engine::SceneObject& go, std::integer_sequence<int, N...>, auto&& visit) {
  (visit(N, *go.GetComponent<ESBench<N>>()), ...);
}
template <int... N>
void AddSystems(engine::SceneObject& go, std::integer_sequence<int, N...>) {
  (go.AddComponent<ESBench<N>>(), ...);
}
template <int... N>
void AddComponents(engine::SceneObject& go, std::integer_sequence<int, N...>) {
  (go.AddComponent<CBench<N>>(), ...);
}

// An engine with the systems and a level of entities, all computed and sorted into the systems.
std::uint64_t g_heard = 0;

class World {
 public:
  explicit World(bool withSystems = true, bool withSubscribers = false) : rng_(12345) {
    engine::Log::SetEnabled(false);
    if (withSubscribers) {
      corvane::EntitiesContainer* c = corvane::EntitiesContainer::Instance();
      auto hear = [](Entity* const& e) { g_heard += e != nullptr; };
      subscriptions_.Add(c->EntityRegistered.Subscribe(hear));
      subscriptions_.Add(c->EntityRegistrationUpdated.Subscribe(hear));
      subscriptions_.Add(c->EntityUnregistered.Subscribe(hear));
    }
    if (withSystems) {
      auto systems = std::make_unique<engine::SceneObject>("Systems");
      AddSystems(*systems, std::make_integer_sequence<int, 20>{});
      systems_ = &engine_.activeScene().Adopt(std::move(systems));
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
    types_.resize(kTypeDraws);
    for (std::uint8_t& t : types_) t = static_cast<std::uint8_t>(type(rng_));
    engine_.RunFrames(2);
  }
  ~World() {
    subscriptions_.Clear();
    engine::Log::SetEnabled(true);
  }

  // Switches one component of each of `count` entities: a window sliding over the whole level, so
  // that every entity switches once in ten frames and is found cold; or, with `sameEntities`, the same
  // first `count` entities every frame (they stay in cache: what remains is the work itself).
  void Switch(int count, bool sameEntities = false) {
    if (sameEntities) next_ = 0;
    for (int i = 0; i < count; ++i) {
      const std::size_t type = types_[nextType_++ & (kTypeDraws - 1)];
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
  // Each system's affected entities now.
  std::vector<std::vector<const Entity*>> Memberships() {
    std::vector<std::vector<const Entity*>> out(20);
    ForEachSystem(*systems_, std::make_integer_sequence<int, 20>{}, [&](int n, OnEntitySystem& s) {
      out[static_cast<std::size_t>(n)].assign(s.AffectedEntities().begin(), s.AffectedEntities().end());
    });
    return out;
  }

 private:
  engine::Engine engine_;
  engine::SubscriptionBag subscriptions_;
  std::mt19937 rng_;
  engine::SceneObject* level_ = nullptr;
  engine::SceneObject* systems_ = nullptr;
  std::vector<std::array<EntityComponent<>*, kTypes>> components_;  // found once: the switch itself is measured
  std::vector<std::uint8_t> types_;
  int next_ = 0;
  std::size_t nextType_ = 0;
};

void Churn(benchmark::State& state, bool withSystems, bool sameEntities = false, bool withSubscribers = false) {
  World world(withSystems, withSubscribers);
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
void BM_ChurnFrameWithSubscribers(benchmark::State& state) { Churn(state, true, false, true); }
BENCHMARK(BM_ChurnFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrameNoSystems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrameSameEntities)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrameSameEntitiesNoSystems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrameWithSubscribers)->Unit(benchmark::kMicrosecond);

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

// The floor of the same operations: the membership changes of 100 churn frames (sliding window, as in
// BM_ChurnFrame), written down and replayed on one std::unordered_set of entities per system, each
// holding that system's members, forwards and then undone backwards. Reported per operation.
void BM_HashSetFloorReplayed(benchmark::State& state) {
  World world;
  std::vector<std::unordered_set<const Entity*>> sets;
  for (const std::vector<const Entity*>& members : world.Memberships()) sets.emplace_back(members.begin(), members.end());
  std::vector<MembershipChange> changes;
  g_record = &changes;
  for (int frame = 0; frame < 100; ++frame) {
    world.Switch(kSwitchesPerFrame);
    world.engine().Step();
  }
  g_record = nullptr;
  // True when the operation found the set as the record says it was (a join finds the entity absent).
  const auto apply = [&](const MembershipChange& c, bool forwards) {
    std::unordered_set<const Entity*>& set = sets[static_cast<std::size_t>(c.system)];
    return c.joined == forwards ? set.insert(c.entity).second : set.erase(c.entity) == 1;
  };
  // Once through and back untimed: every operation must really insert or remove, or the floor is too low.
  bool faithful = true;
  for (const MembershipChange& c : changes) faithful = apply(c, true) && faithful;
  for (auto c = changes.rbegin(); c != changes.rend(); ++c) faithful = apply(*c, false) && faithful;
  if (!faithful || changes.empty()) {
    state.SkipWithError("the recorded changes do not replay on the systems' members");
    return;
  }
  const std::size_t perFrame = changes.size() / 100;
  std::size_t at = 0;
  bool forwards = true;
  // One iteration replays one frame's share; at either end the replay turns round.
  for (auto _ : state) {
    for (std::size_t i = 0; i < perFrame; ++i) {
      if (forwards) {
        apply(changes[at], true);
        if (++at == changes.size()) forwards = false;
      } else {
        apply(changes[--at], false);
        if (at == 0) forwards = true;
      }
    }
    benchmark::DoNotOptimize(sets.front().size());
  }
  const double ops = static_cast<double>(state.iterations()) * static_cast<double>(perFrame);
  state.counters["per_op"] = benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HashSetFloorReplayed)->Unit(benchmark::kMicrosecond);

}  // namespace
