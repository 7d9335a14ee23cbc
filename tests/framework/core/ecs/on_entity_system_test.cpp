#include "framework/core/ecs/on_entity_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "framework/core/ecs/add_to_entity_disposable.hpp"
#include "framework/core/ecs/component_bit.hpp"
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

// Filters on CA and opens when the test says so.
class ESLate final : public TracingSystem {
  ENGINE_OBJECT(ESLate, TracingSystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CA)

 public:
  engine::TaskCompletionSource<> gate;
  Task<> OnSystemEnable() override {
    gate = engine::TaskCompletionSource<>();
    return gate.GetTask();
  }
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
  std::vector<std::string> trace;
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

}  // namespace estest
