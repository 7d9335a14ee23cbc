#include "framework/core/ecs/on_entity_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "framework/core/ecs/add_to_entity_disposable.hpp"
#include "framework/core/ecs/component_bit.hpp"
#include "framework/core/ecs/entities_container.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "framework/core/ecs/on_component_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace estest {

using corvane::Entity;
using corvane::EntityComponent;
using corvane::OnComponentSystem;
using corvane::OnEntitySystem;
using engine::Task;

std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& line) {
  if (g_trace) g_trace->push_back(line);
}
std::string NameOf(const Entity& e) { return e.gameObject().GetName(); }

class CA final : public EntityComponent<CA> {
  ENGINE_OBJECT(CA, corvane::EntityComponent<CA>)
};
class CB final : public EntityComponent<CB> {
  ENGINE_OBJECT(CB, corvane::EntityComponent<CB>)
};
class CStunned final : public EntityComponent<CStunned> {
  ENGINE_OBJECT(CStunned, corvane::EntityComponent<CStunned>)
};

// Traces entries and exits with whether the entity is in AffectedEntities at that moment, and binds one
// per-entity subscription that traces its end.
class TracingSystem : public OnEntitySystem {
 public:
  void OnEntityRegistered(Entity& e) override {
    Trace(Label() + " in " + NameOf(e) + (AffectedEntities().Contains(e) ? " (affected)" : " (not yet)"));
    corvane::AddToEntityDisposable(engine::Disposable::FromAction([this, name = NameOf(e)] {
                                     Trace(Label() + " bag of " + name + " ended");
                                   }),
                                   engine::Ref<OnEntitySystem>(this), engine::Ref<Entity>(&e));
  }
  void OnEntityUnregistered(Entity& e) override {
    Trace(Label() + " out " + NameOf(e) + (AffectedEntities().Contains(e) ? " (affected)" : " (gone)"));
  }
  std::string Label() const { return std::string(ShortClassName()); }
};

class ESAny final : public TracingSystem {
  ENGINE_OBJECT(ESAny, TracingSystem)
};

class ESAlert final : public TracingSystem {
  ENGINE_OBJECT(ESAlert, TracingSystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CA)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CB, CA)
  CORVANE_ON_ENTITIES_WITHOUT_COMPONENTS(CStunned)
};

// A system whose initialisation waits until the test opens its gate.
template <class Base>
class Gated : public Base {
 public:
  engine::TaskCompletionSource<> gate;
  Task<> OnSystemEnable() override {
    gate = engine::TaskCompletionSource<>();
    return gate.GetTask();
  }
};

// Filters on CA and opens when the test says so.
class ESLate final : public Gated<TracingSystem> {
  ENGINE_OBJECT(ESLate, Gated<TracingSystem>)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CA)
};

// Sends every entity away again from inside its own entry hook.
class ESBouncer final : public TracingSystem {
  ENGINE_OBJECT(ESBouncer, TracingSystem)

 public:
  void OnEntityRegistered(Entity& e) override {
    TracingSystem::OnEntityRegistered(e);
    e.SetEnabled(false);
  }
};

class CSOfB final : public OnComponentSystem<CB> {
  ENGINE_OBJECT(CSOfB, corvane::OnComponentSystem<CB>)

 public:
  void OnComponentRegistered(CB& c) override {
    Trace(std::string("CSOfB in ") + c.gameObject().GetName() + (AffectedComponents().Contains(c) ? " (listed)" : " (not yet)"));
  }
  void OnComponentUnregistered(CB& c) override {
    Trace(std::string("CSOfB out ") + c.gameObject().GetName() + (AffectedComponents().Contains(c) ? " (listed)" : " (gone)"));
  }
};

class ESOnB final : public TracingSystem {
  ENGINE_OBJECT(ESOnB, TracingSystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CB)
};

// Turns ESOnB off from inside its own entry hook, in the middle of the announcement.
class ESSilencer final : public TracingSystem {
  ENGINE_OBJECT(ESSilencer, TracingSystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CB)

 public:
  OnEntitySystem* victim = nullptr;
  void OnEntityRegistered(Entity& e) override {
    TracingSystem::OnEntityRegistered(e);
    if (victim) victim->SetEnabled(false);
  }
};

// Enough component types that some of them lie past the first word of a type set.
template <int N>
class CMany final : public EntityComponent<CMany<N>> {
  ENGINE_OBJECT(CMany, corvane::EntityComponent<CMany<N>>)
};
constexpr int kManyTypes = 70;
template <int... N>
void AddMany(engine::SceneObject& go, std::integer_sequence<int, N...>) {
  (go.AddComponent<CMany<N>>(), ...);
}

template <int... N>
void RequestBits(std::integer_sequence<int, N...>) {
  (corvane::ComponentBit(CMany<N>::StaticType()), ...);
}

// Destroys objects at once from inside its hooks: the entity named by a key, entering (or leaving),
// destroys the object named by its value (itself or another), once.
class KillingSystem : public TracingSystem {
 public:
  std::map<std::string, std::string> killOnEntry;
  std::map<std::string, std::string> killOnExit;
  void OnEntityRegistered(Entity& e) override {
    TracingSystem::OnEntityRegistered(e);
    Kill(killOnEntry, NameOf(e));
  }
  void OnEntityUnregistered(Entity& e) override {
    TracingSystem::OnEntityUnregistered(e);
    Kill(killOnExit, NameOf(e));
  }

 private:
  static void Kill(std::map<std::string, std::string>& table, const std::string& name) {
    auto it = table.find(name);
    if (it == table.end()) return;
    const std::string victim = it->second;
    table.erase(it);
    if (engine::SceneObject* o = engine::Engine::Current().activeScene().Find(victim)) engine::Engine::DestroyNow(*o);
  }
};

class ESKiller final : public KillingSystem {
  ENGINE_OBJECT(ESKiller, KillingSystem)
};
class ESKillerOnA final : public KillingSystem {
  ENGINE_OBJECT(ESKillerOnA, KillingSystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CA)
};
// Kills during its initialisation pass, which waits for the test.
class ESLateKiller final : public Gated<KillingSystem> {
  ENGINE_OBJECT(ESLateKiller, Gated<KillingSystem>)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CA)
};

class ESOnA final : public TracingSystem {
  ENGINE_OBJECT(ESOnA, TracingSystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CA)
};
class ESAnyAfter final : public TracingSystem {
  ENGINE_OBJECT(ESAnyAfter, TracingSystem)
};

// The entry hook of "Seed" spawns an entity named after the system, carrying CB.
class SeedingSystem : public OnEntitySystem {
 public:
  void OnEntityRegistered(Entity& e) override {
    if (NameOf(e) != "Seed") return;
    auto object = std::make_unique<engine::SceneObject>("Sprout of " + std::string(ShortClassName()));
    object->AddComponent<Entity>();
    object->AddComponent<CB>();
    engine::Engine::Current().activeScene().Adopt(std::move(object));
  }
};
class ESSeeder final : public SeedingSystem {
  ENGINE_OBJECT(ESSeeder, SeedingSystem)
};
class ESSeederWithoutStunned final : public SeedingSystem {
  ENGINE_OBJECT(ESSeederWithoutStunned, SeedingSystem)
  CORVANE_ON_ENTITIES_WITHOUT_COMPONENTS(CStunned)
};

class ESOnLastMany final : public TracingSystem {
  ENGINE_OBJECT(ESOnLastMany, TracingSystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CMany<kManyTypes - 1>)
};
class ESWithoutFirstMany final : public TracingSystem {
  ENGINE_OBJECT(ESWithoutFirstMany, TracingSystem)
  CORVANE_ON_ENTITIES_WITHOUT_COMPONENTS(CMany<0>)
};

class OnEntitySystemTest : public corvane::testing::CorvaneTest {
 protected:
  OnEntitySystemTest() { g_trace = &trace; }
  ~OnEntitySystemTest() override { g_trace = nullptr; }
  template <class S>
  S& MakeSystem() {
    return *Spawn<S>(std::string(S::StaticType().ShortName())).template GetComponent<S>();
  }
  // Traces the registry's three streams as "<who> +Name", "<who> ~Name", "<who> -Name".
  void Listen(const std::string& who) {
    corvane::EntitiesContainer* c = corvane::EntitiesContainer::Instance();
    bag.Add(c->EntityRegistered.Subscribe([who](Entity* const& e) { Trace(who + " +" + NameOf(*e)); }));
    bag.Add(c->EntityRegistrationUpdated.Subscribe([who](Entity* const& e) { Trace(who + " ~" + NameOf(*e)); }));
    bag.Add(c->EntityUnregistered.Subscribe([who](Entity* const& e) { Trace(who + " -" + NameOf(*e)); }));
  }
  // An entity built with its Entity behaviour off, so that switching it on registers it outside the
  // activation walk of its object (inside which the engine forbids destroying the object).
  Entity& SpawnEntityOff(const std::string& name) {
    auto object = std::make_unique<engine::SceneObject>(name);
    object->AddComponent<Entity>().SetEnabled(false);
    return *engine().activeScene().Adopt(std::move(object)).GetComponent<Entity>();
  }
  std::vector<std::string> trace;
  engine::SubscriptionBag bag;
};

using Lines = std::vector<std::string>;

TEST_F(OnEntitySystemTest, WithoutFiltersEveryRegisteredEntitySuitsEvenAnEmptyOne) {
  ESAny& any = MakeSystem<ESAny>();
  engine::SceneObject& go = Spawn<Entity>("Bare");
  EXPECT_EQ(trace, (Lines{"ESAny in Bare (not yet)"}));
  EXPECT_TRUE(any.AffectedEntities().Contains(*go.GetComponent<Entity>()));
  EXPECT_TRUE(any.RequiredComponents().empty());
}

TEST_F(OnEntitySystemTest, DeclaredFiltersMergeWithoutDuplicates) {
  ESAlert& alert = MakeSystem<ESAlert>();
  EXPECT_EQ(alert.RequiredComponents().size(), 2u);
  EXPECT_TRUE(alert.RequiredComponents().Contains<CA>());
  EXPECT_TRUE(alert.RequiredComponents().Contains<CB>());
  EXPECT_TRUE(alert.ExcludedComponents().Contains<CStunned>());
  CSOfB& cs = MakeSystem<CSOfB>();
  EXPECT_EQ(cs.RequiredComponents().size(), 1u);
  EXPECT_TRUE(cs.RequiredComponents().Contains<CB>());
}

TEST_F(OnEntitySystemTest, AFreshEntityEntersAtItsFirstRecomputationAndARegisteringSuitedOneAtOnce) {
  ESAlert& alert = MakeSystem<ESAlert>();
  engine::SceneObject& go = Spawn<Entity, CA, CB>("Guard");
  EXPECT_TRUE(trace.empty());
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESAlert in Guard (not yet)"}));
  Entity& e = *go.GetComponent<Entity>();
  EXPECT_TRUE(alert.AffectedEntities().Contains(e));
  e.SetEnabled(false);
  e.SetEnabled(true);  // registers with its last computed types: suited at once
  EXPECT_EQ(trace, (Lines{"ESAlert in Guard (not yet)", "ESAlert bag of Guard ended", "ESAlert out Guard (gone)",
                          "ESAlert in Guard (not yet)"}));
}

TEST_F(OnEntitySystemTest, TheInitialPassTakesRegisteredEntitiesWithTheirEntryAlreadyListed) {
  Spawn<Entity, CA>("Guard");
  Spawn<Entity, CB>("Crate");
  Frames(1);
  ESLate& late = MakeSystem<ESLate>();
  Frames(2);
  EXPECT_TRUE(trace.empty());
  late.gate.SetResult();
  EXPECT_EQ(trace, (Lines{"ESLate in Guard (affected)"}));
  EXPECT_EQ(late.AffectedEntities().size(), 1u);
}

TEST_F(OnEntitySystemTest, LosingARequiredComponentLeavesAtTheEndOfTheFrameBagFirst) {
  ESAlert& alert = MakeSystem<ESAlert>();
  engine::SceneObject& go = Spawn<Entity, CA, CB>("Guard");
  Frames(1);
  trace.clear();
  go.GetComponent<CB>()->Disable();
  EXPECT_TRUE(trace.empty());
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESAlert bag of Guard ended", "ESAlert out Guard (gone)"}));
  EXPECT_TRUE(alert.AffectedEntities().empty());
}

TEST_F(OnEntitySystemTest, GainingAnExcludedComponentLeavesAndLosingItComesBack) {
  MakeSystem<ESAlert>();
  auto object = std::make_unique<engine::SceneObject>("Guard");
  object->AddComponent<Entity>();
  object->AddComponent<CA>();
  object->AddComponent<CB>();
  object->AddComponent<CStunned>().SetEnabled(false);
  engine::SceneObject& go = engine().activeScene().Adopt(std::move(object));
  Frames(1);
  go.GetComponent<CStunned>()->Enable();
  Frames(1);
  go.GetComponent<CStunned>()->Disable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESAlert in Guard (not yet)", "ESAlert bag of Guard ended", "ESAlert out Guard (gone)",
                          "ESAlert in Guard (not yet)"}));
}

TEST_F(OnEntitySystemTest, DisablingTheSystemEndsEveryBagSilentlyAndReEnablingTakesThemBack) {
  ESAlert& alert = MakeSystem<ESAlert>();
  Spawn<Entity, CA, CB>("One");
  Spawn<Entity, CA, CB>("Two");
  Frames(1);
  trace.clear();
  alert.SetEnabled(false);
  EXPECT_EQ(trace, (Lines{"ESAlert bag of One ended", "ESAlert bag of Two ended"}));
  EXPECT_TRUE(alert.AffectedEntities().empty());
  trace.clear();
  alert.SetEnabled(true);
  EXPECT_EQ(trace, (Lines{"ESAlert in One (affected)", "ESAlert in Two (affected)"}));
}

TEST_F(OnEntitySystemTest, AnEntityThatUnregistersLeavesItsSystems) {
  ESAlert& alert = MakeSystem<ESAlert>();
  engine::SceneObject& go = Spawn<Entity, CA, CB>("Guard");
  Frames(1);
  trace.clear();
  engine::Engine::Destroy(go);
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESAlert bag of Guard ended", "ESAlert out Guard (gone)"}));
  EXPECT_TRUE(alert.AffectedEntities().empty());
}

TEST_F(OnEntitySystemTest, ComponentSystemsSeeTheComponentBeforeItIsListedAndAfterItLeft) {
  CSOfB& cs = MakeSystem<CSOfB>();
  engine::SceneObject& go = Spawn<Entity, CB>("Crate");
  Frames(1);
  ASSERT_EQ(cs.AffectedComponents().size(), 1u);
  EXPECT_EQ(*cs.AffectedComponents().begin(), go.GetComponent<CB>());
  go.GetComponent<CB>()->Disable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"CSOfB in Crate (not yet)", "CSOfB out Crate (gone)"}));
  EXPECT_TRUE(cs.AffectedComponents().empty());
}

TEST_F(OnEntitySystemTest, ASubscriptionForAnEntityOutsideTheSystemEndsAtOnce) {
  ESAlert& alert = MakeSystem<ESAlert>();
  engine::SceneObject& go = Spawn<Entity, CB>("Crate");
  Frames(1);
  int ended = 0;
  corvane::AddToEntityDisposable(engine::Disposable::FromAction([&] { ++ended; }), engine::Ref<OnEntitySystem>(&alert),
                                 engine::Ref<Entity>(go.GetComponent<Entity>()));
  EXPECT_EQ(ended, 1);
}

TEST_F(OnEntitySystemTest, BindingChecksItsArgumentsInOrder) {
  ESAny& any = MakeSystem<ESAny>();
  engine::SceneObject& go = Spawn<Entity>("Bare");
  engine::Ref<OnEntitySystem> system(&any);
  engine::Ref<Entity> entity(go.GetComponent<Entity>());
  auto parameter = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const corvane::ArgumentNullError& e) {
      return e.parameter();
    }
    return "none";
  };
  EXPECT_EQ(parameter([&] { corvane::AddToEntityDisposable(engine::Disposable(), nullptr, nullptr); }), "disposable");
  EXPECT_EQ(parameter([&] { corvane::AddToEntityDisposable(engine::Disposable::FromAction([] {}), nullptr, entity); }),
            "system");
  EXPECT_EQ(parameter([&] { corvane::AddToEntityDisposable(engine::Disposable::FromAction([] {}), system, nullptr); }),
            "entity");
  engine::Engine::DestroyNow(go);  // a destroyed entity counts as null
  EXPECT_EQ(parameter([&] { corvane::AddToEntityDisposable(engine::Disposable::FromAction([] {}), system, entity); }),
            "entity");
}

TEST_F(OnEntitySystemTest, AnEntityThatLeavesInsideItsEntryHookStaysOut) {
  ESBouncer& bouncer = MakeSystem<ESBouncer>();
  Spawn<Entity>("Ball");
  EXPECT_EQ(trace, (Lines{"ESBouncer in Ball (not yet)", "ESBouncer bag of Ball ended", "ESBouncer out Ball (gone)"}));
  EXPECT_TRUE(bouncer.AffectedEntities().empty());
}

TEST_F(OnEntitySystemTest, ComponentSystemsRebuildTheirComponentsOnReEnable) {
  CSOfB& cs = MakeSystem<CSOfB>();
  Spawn<Entity, CB>("One");
  Spawn<Entity, CA, CB>("Two");
  Frames(1);
  cs.SetEnabled(false);
  EXPECT_TRUE(cs.AffectedComponents().empty());
  trace.clear();
  cs.SetEnabled(true);
  EXPECT_EQ(cs.AffectedComponents().size(), 2u);
  EXPECT_EQ(trace, (Lines{"CSOfB in One (not yet)", "CSOfB in Two (not yet)"}));
}

// Several switches of one entity in one frame reach every system one of them concerns; a switch of a
// type a system does not name leaves that system alone.
TEST_F(OnEntitySystemTest, ARecomputationReachesEverySystemThatNamesAChangedType) {
  MakeSystem<ESAlert>();
  MakeSystem<ESOnB>();
  engine::SceneObject& go = Spawn<Entity, CA, CB, CStunned>("Guard");
  go.GetComponent<CStunned>()->Disable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESAlert in Guard (not yet)", "ESOnB in Guard (not yet)"}));
  trace.clear();
  go.GetComponent<CA>()->Disable();
  go.GetComponent<CStunned>()->Enable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESAlert bag of Guard ended", "ESAlert out Guard (gone)"}));
  trace.clear();
  go.GetComponent<CA>()->Enable();
  go.GetComponent<CStunned>()->Disable();
  go.GetComponent<CB>()->Disable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESOnB bag of Guard ended", "ESOnB out Guard (gone)"}));
  trace.clear();
  go.GetComponent<CB>()->Enable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESAlert in Guard (not yet)", "ESOnB in Guard (not yet)"}));
}

// A system turned off by another system's hook mid-announcement hears nothing more of it, and the
// systems left still hear of later switches.
TEST_F(OnEntitySystemTest, ASystemTurnedOffInsideAnAnnouncementHearsNoMoreOfIt) {
  ESSilencer& silencer = MakeSystem<ESSilencer>();
  ESOnB& onB = MakeSystem<ESOnB>();
  silencer.victim = &onB;
  engine::SceneObject& go = Spawn<Entity, CB>("Guard");
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESSilencer in Guard (not yet)"}));
  EXPECT_TRUE(onB.AffectedEntities().empty());
  silencer.victim = nullptr;
  trace.clear();
  go.GetComponent<CB>()->Disable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESSilencer bag of Guard ended", "ESSilencer out Guard (gone)"}));
  trace.clear();
  onB.SetEnabled(true);
  go.GetComponent<CB>()->Enable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESSilencer in Guard (not yet)", "ESOnB in Guard (not yet)"}));
}

// Many entities leaving leave gaps that the list closes up; iteration sees exactly the members.
TEST_F(OnEntitySystemTest, AffectedEntitiesListsExactlyTheMembersThroughHeavyChurn) {
  g_trace = nullptr;
  ESOnB& onB = MakeSystem<ESOnB>();
  std::vector<engine::SceneObject*> objects;
  for (int i = 0; i < 200; ++i) objects.push_back(&Spawn<Entity, CB>("E" + std::to_string(i)));
  Frames(1);
  auto members = [&] {
    std::vector<std::string> names;
    for (Entity* e : onB.AffectedEntities()) names.push_back(NameOf(*e));
    std::sort(names.begin(), names.end());
    return names;
  };
  auto expected = [&](auto in) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
      if (in(i)) names.push_back("E" + std::to_string(i));
    std::sort(names.begin(), names.end());
    return names;
  };
  for (int i = 0; i < 200; ++i)
    if (i % 4 != 0) objects[static_cast<std::size_t>(i)]->GetComponent<CB>()->Disable();
  Frames(1);
  EXPECT_EQ(onB.AffectedEntities().size(), 50u);
  EXPECT_EQ(members(), expected([](int i) { return i % 4 == 0; }));
  for (int i = 0; i < 200; ++i)
    if (i % 4 == 1) objects[static_cast<std::size_t>(i)]->GetComponent<CB>()->Enable();
  Frames(1);
  EXPECT_EQ(onB.AffectedEntities().size(), 100u);
  EXPECT_EQ(members(), expected([](int i) { return i % 4 <= 1; }));
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(onB.IsEntityAffected(*objects[static_cast<std::size_t>(i)]->GetComponent<Entity>()), i % 4 <= 1) << i;
}

// Filters on types past the first 64 work like the others.
TEST_F(OnEntitySystemTest, FiltersOnTypesPastTheFirstWordWorkLikeTheOthers) {
  RequestBits(std::make_integer_sequence<int, kManyTypes>{});
  ASSERT_GE(corvane::ComponentBit(CMany<kManyTypes - 1>::StaticType()), 64u);
  ESOnLastMany& onLast = MakeSystem<ESOnLastMany>();
  ESWithoutFirstMany& withoutFirst = MakeSystem<ESWithoutFirstMany>();
  auto object = std::make_unique<engine::SceneObject>("Crowd");
  object->AddComponent<Entity>();
  AddMany(*object, std::make_integer_sequence<int, kManyTypes>{});
  engine::SceneObject& go = engine().activeScene().Adopt(std::move(object));
  Frames(1);
  const Entity& crowd = *go.GetComponent<Entity>();
  EXPECT_TRUE(onLast.IsEntityAffected(crowd));
  EXPECT_FALSE(withoutFirst.IsEntityAffected(crowd));  // CMany<0> keeps it out
  trace.clear();
  go.GetComponent<CMany<kManyTypes - 1>>()->Disable();
  go.GetComponent<CMany<0>>()->Disable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESOnLastMany bag of Crowd ended", "ESOnLastMany out Crowd (gone)",
                          "ESWithoutFirstMany in Crowd (not yet)"}));
  trace.clear();
  go.GetComponent<CMany<kManyTypes - 1>>()->Enable();
  Frames(1);
  EXPECT_EQ(trace, (Lines{"ESOnLastMany in Crowd (not yet)"}));
}

// A hook that destroys the entity at once while its joining is announced: everyone hears of its leaving
// while it is whole; the systems and subscribers not reached yet hear nothing of its joining, and no
// system keeps it.
TEST_F(OnEntitySystemTest, AnEntityDestroyedAtOnceInItsEntryHookIsOnlyAnnouncedAsLeavingToThoseAfter) {
  ESAny& any = MakeSystem<ESAny>();
  ESKiller& killer = MakeSystem<ESKiller>();
  ESAnyAfter& after = MakeSystem<ESAnyAfter>();
  Listen("sub");
  killer.killOnEntry = {{"Doomed", "Doomed"}};
  SpawnEntityOff("Doomed").SetEnabled(true);
  EXPECT_EQ(trace, (Lines{"ESAny in Doomed (not yet)", "ESKiller in Doomed (not yet)", "ESAny bag of Doomed ended",
                          "ESAny out Doomed (gone)", "ESKiller bag of Doomed ended", "ESKiller out Doomed (gone)",
                          "sub -Doomed"}));
  EXPECT_TRUE(any.AffectedEntities().empty());
  EXPECT_TRUE(killer.AffectedEntities().empty());
  EXPECT_TRUE(after.AffectedEntities().empty());
  EXPECT_EQ(engine().activeScene().Find("Doomed"), nullptr);
  Frames(1);
}

// The same for an entity that is only disabled: the systems after the hook do not take an entity that
// has already left.
TEST_F(OnEntitySystemTest, AnEntityDisabledInItsEntryHookIsNotTakenByTheSystemsAfter) {
  MakeSystem<ESBouncer>();
  ESAny& any = MakeSystem<ESAny>();
  Listen("sub");
  Spawn<Entity>("Ball");
  EXPECT_EQ(trace, (Lines{"ESBouncer in Ball (not yet)", "ESBouncer bag of Ball ended", "ESBouncer out Ball (gone)",
                          "sub -Ball"}));
  EXPECT_TRUE(any.AffectedEntities().empty());
}

// Destroyed at once by the hook that its recomputation reaches: the rest of that announcement is dropped
// (no system after the hook, no subscriber hears of the recomputation), the leaving reaches everyone.
// One changed type takes the short walk over the watchers of that type, two the whole list.
TEST_F(OnEntitySystemTest, AnEntityDestroyedAtOnceWhenItsRecomputationLetsItInEndsThatAnnouncement) {
  ESKillerOnA& killer = MakeSystem<ESKillerOnA>();
  ESOnA& onA = MakeSystem<ESOnA>();
  Listen("sub");
  struct Case {
    const char* name;
    bool withB;
  };
  for (const Case& c : {Case{"OneType", false}, Case{"TwoTypes", true}}) {
    SCOPED_TRACE(c.name);
    if (c.withB) {
      Spawn<Entity, CA, CB>(c.name);
    } else {
      Spawn<Entity, CA>(c.name);
    }
    killer.killOnEntry = {{c.name, c.name}};
    trace.clear();
    Frames(1);
    const std::string n = c.name;
    EXPECT_EQ(trace, (Lines{"ESKillerOnA in " + n + " (not yet)", "ESKillerOnA bag of " + n + " ended",
                            "ESKillerOnA out " + n + " (gone)", "sub -" + n}));
    EXPECT_TRUE(killer.AffectedEntities().empty());
    EXPECT_TRUE(onA.AffectedEntities().empty());
    EXPECT_EQ(engine().activeScene().Find(c.name), nullptr);
  }
}

// A hook that destroys the entity at once while its leaving is announced: the systems and subscribers
// not told yet are told at once, while the entity is still whole.
TEST_F(OnEntitySystemTest, AnEntityDestroyedAtOnceInItsExitHookStillLeavesEverySystem) {
  ESKiller& killer = MakeSystem<ESKiller>();
  ESAny& any = MakeSystem<ESAny>();
  Listen("sub");
  Entity& e = *Spawn<Entity>("Doomed").GetComponent<Entity>();
  killer.killOnExit = {{"Doomed", "Doomed"}};
  trace.clear();
  e.SetEnabled(false);
  EXPECT_EQ(trace, (Lines{"ESKiller bag of Doomed ended", "ESKiller out Doomed (gone)", "ESAny bag of Doomed ended",
                          "ESAny out Doomed (gone)", "sub -Doomed"}));
  EXPECT_TRUE(any.AffectedEntities().empty());
  EXPECT_EQ(engine().activeScene().Find("Doomed"), nullptr);
  Frames(1);
}

// Hooks of the initialisation pass that destroy entities at once: one whose turn has not come is
// skipped (it never entered), one already taken leaves as usual; nothing destroyed is read again.
TEST_F(OnEntitySystemTest, EntitiesDestroyedAtOnceDuringTheInitialPassAreSkippedOrLeave) {
  Spawn<Entity, CA>("A");
  Spawn<Entity, CA>("B");
  Spawn<Entity, CA>("C");
  Frames(1);
  ESLateKiller& killer = MakeSystem<ESLateKiller>();
  killer.killOnEntry = {{"A", "B"}, {"C", "A"}};
  killer.gate.SetResult();
  EXPECT_EQ(trace, (Lines{"ESLateKiller in A (affected)", "ESLateKiller in C (affected)", "ESLateKiller bag of A ended",
                          "ESLateKiller out A (gone)"}));
  ASSERT_EQ(killer.AffectedEntities().size(), 1u);
  EXPECT_EQ(NameOf(**killer.AffectedEntities().begin()), "C");
  EXPECT_TRUE(killer.Initialized().Value());
  Frames(1);
}

// An entity that a hook of the initialisation pass spawns is taken like any later one, also by a system
// whose filter names none of its types (which no recomputation of it would ever reach again).
TEST_F(OnEntitySystemTest, AnEntitySpawnedDuringTheInitialPassIsTakenEvenWithoutFilters) {
  Spawn<Entity>("Seed");
  ESSeeder& seeder = MakeSystem<ESSeeder>();
  ESSeederWithoutStunned& withoutStunned = MakeSystem<ESSeederWithoutStunned>();
  Frames(2);
  auto members = [](const OnEntitySystem& s) {
    std::vector<std::string> names;
    for (Entity* e : s.AffectedEntities()) names.push_back(NameOf(*e));
    std::sort(names.begin(), names.end());
    return names;
  };
  const Lines all{"Seed", "Sprout of ESSeeder", "Sprout of ESSeederWithoutStunned"};
  EXPECT_EQ(members(seeder), all);
  EXPECT_EQ(members(withoutStunned), all);
}

// Systems and stream subscribers hear every announcement in the order they subscribed, a system from the
// start of its initialisation; a recomputation still reaches only the systems whose filter it concerns.
TEST_F(OnEntitySystemTest, SubscribersAndSystemsHearEachAnnouncementInSubscriptionOrder) {
  Listen("first");
  MakeSystem<ESAny>();
  MakeSystem<ESOnA>();
  Listen("last");
  engine::SceneObject& go = Spawn<Entity, CA, CB>("Guard");
  EXPECT_EQ(trace, (Lines{"first +Guard", "ESAny in Guard (not yet)", "last +Guard"}));
  trace.clear();
  Frames(1);  // two types changed: the whole list
  EXPECT_EQ(trace, (Lines{"first ~Guard", "ESOnA in Guard (not yet)", "last ~Guard"}));
  trace.clear();
  go.GetComponent<CB>()->Disable();  // one type, which ESOnA does not name
  Frames(1);
  EXPECT_EQ(trace, (Lines{"first ~Guard", "last ~Guard"}));
  trace.clear();
  go.GetComponent<CA>()->Disable();  // one type, the watchers of it merged with the subscribers
  Frames(1);
  EXPECT_EQ(trace, (Lines{"first ~Guard", "ESOnA bag of Guard ended", "ESOnA out Guard (gone)", "last ~Guard"}));
  trace.clear();
  go.GetComponent<Entity>()->SetEnabled(false);
  EXPECT_EQ(trace, (Lines{"first -Guard", "ESAny bag of Guard ended", "ESAny out Guard (gone)", "last -Guard"}));
}

}  // namespace estest
