/*
 * Exercises an entity's life in the registry: it registers when it comes up, recomputes its set of
 * enabled component types during a frame, and unregisters when disabled, deactivated or destroyed.
 * The fixture subscribes to the registry's three streams and turns each announcement into text, so
 * a test can compare whole sequences such as "+Hero{}" then "~Hero{CAlpha,CBeta}". Component hooks
 * write to a second list through a global pointer that the fixture sets and clears. Joining and
 * leaving are announced at once, but recomputation needs a frame, so tests make a change and call
 * Frames before expecting a "~" line.
 */
#include "framework/core/ecs/entity.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "framework/core/ecs/entities_container.hpp"
#include "framework/core/ecs/entity_component.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace enttest {

using corvane::EntitiesContainer;
using corvane::Entity;
using corvane::EntityComponent;
using engine::LogLevel;

// Records its hooks into a shared trace.
std::vector<std::string>* g_trace = nullptr;
// Does nothing while the pointer is null, so a hook that runs outside the fixture's life is
// dropped instead of writing to a dead vector.
void Trace(const std::string& line) {
  if (g_trace) g_trace->push_back(line);
}

class CAlpha final : public EntityComponent<CAlpha> {
  ENGINE_OBJECT(CAlpha, corvane::EntityComponent<CAlpha>)

 public:
  void OnComponentCreation() override { Trace("alpha created"); }
  void OnComponentEnable() override { Trace("alpha enabled"); }
  void OnComponentDisable() override {
    // The count is read inside the hook, so "bag 0" in the trace proves that the bag was emptied
    // before the hook ran.
    Trace("alpha disabled, bag " + std::to_string(LifetimeDisposables.Count()));
  }
};

// Has no hooks, so it leaves no mark in the trace and shows up through the entity's set of types
// and lookups.
class CBeta final : public EntityComponent<CBeta> {
  ENGINE_OBJECT(CBeta, corvane::EntityComponent<CBeta>)
};

class CGamma final : public EntityComponent<CGamma> {
  ENGINE_OBJECT(CGamma, corvane::EntityComponent<CGamma>)
};

// Hooks the engine directly, which components must not do; it still works.
class CRogue final : public EntityComponent<CRogue> {
  ENGINE_OBJECT(CRogue, corvane::EntityComponent<CRogue>)

 public:
  // This override is what the error log names; the enable hook below is a permitted one and is not
  // reported.
  void OnUpdate() override { ++updates; }
  void OnComponentEnable() override { ++enables; }
  int updates = 0;
  int enables = 0;
};

// A component class with a subclass of its own (each declares itself to the engine).
class CFoo : public EntityComponent<CFoo> {
  ENGINE_OBJECT(CFoo, corvane::EntityComponent<CFoo>)
};
// Its EntityComponent base is instantiated for CFoo, so a check that looked at the base's type
// argument would miss the OnUpdate declared here.
class CBar final : public CFoo {
  ENGINE_OBJECT(CBar, CFoo)

 public:
  void OnUpdate() override {}
};
// Hooks the engine; its subclass adds nothing of the kind.
class CHooking : public EntityComponent<CHooking> {
  ENGINE_OBJECT(CHooking, corvane::EntityComponent<CHooking>)

 public:
  void OnLateUpdate() override {}
};
// Inherits OnLateUpdate without declaring it, which must not be reported against this class.
class CQuiet final : public CHooking {
  ENGINE_OBJECT(CQuiet, CHooking)
};

class EntityTest : public corvane::testing::CorvaneTest {
 protected:
  EntityTest() {
    g_trace = &trace;
    EntitiesContainer* c = EntitiesContainer::Instance();
    // The prefixes "+", "~" and "-" stand for registered, recomputed and unregistered; all three
    // streams share one list, so their relative order can be checked too.
    bag.Add(c->EntityRegistered.Subscribe([this](Entity* const& e) { events.push_back("+" + Describe(*e)); }));
    bag.Add(c->EntityRegistrationUpdated.Subscribe([this](Entity* const& e) { events.push_back("~" + Describe(*e)); }));
    bag.Add(c->EntityUnregistered.Subscribe([this](Entity* const& e) { events.push_back("-" + Describe(*e)); }));
  }
  // This body runs before the members are destroyed, so the global pointer is cleared while the
  // vector it points to still exists.
  ~EntityTest() override { g_trace = nullptr; }

  // "Name{CAlpha,CBeta}": the entity's object and its enabled types as last computed.
  static std::string Describe(const Entity& e) {
    // The set is the cached one, not the live state: a just registered entity prints "Hero{}" even
    // when its components are already enabled.
    std::string s = e.gameObject().GetName() + "{";
    bool first = true;
    for (const engine::TypeKey* t : e.EnabledComponents()) {
      if (!first) s += ",";
      s += std::string(t->ShortName());
      first = false;
    }
    return s + "}";
  }

  std::vector<std::string> trace;
  std::vector<std::string> events;
  // Declared after the vectors and therefore destroyed before them, since the subscribed lambdas
  // write to events.
  engine::SubscriptionBag bag;
};

TEST_F(EntityTest, AFreshEntityRegistersEmptyAndAnnouncesItsTypesAtTheEndOfItsFirstFrame) {
  engine::SceneObject& go = Spawn<Entity, CAlpha, CBeta>("Hero");
  Entity& e = *go.GetComponent<Entity>();
  EXPECT_EQ(events, (std::vector<std::string>{"+Hero{}"}));
  EXPECT_TRUE(EntitiesContainer::Instance()->RegisteredEntities().Contains(e));
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"+Hero{}", "~Hero{CAlpha,CBeta}"}));
  EXPECT_EQ(go.GetComponent<CAlpha>()->entity(), &e);
  Frames(2);
  EXPECT_EQ(events.size(), 2u);  // nothing changed, nothing announced
}

TEST_F(EntityTest, SwitchingAComponentRecomputesInThatFramesAfterUpdateStep) {
  engine::SceneObject& go = Spawn<Entity, CAlpha, CBeta>("Hero");
  Frames(1);
  events.clear();
  // The switch happens in the middle of frame 3, which falls within the two frames run below, so
  // the position of the recomputation inside that frame can be observed.
  engine().AddHook(engine::FrameStage::Update, 0, [&] {
    if (engine::Time::frameCount() == 3) go.GetComponent<Entity>()->DisableComponent<CBeta>();
  });
  // Leaves a marker at a later stage of the same frame; the "~" line must come after it, which
  // rules out a recomputation right at the switch.
  engine().AddHook(engine::FrameStage::Animation, 0, [&] {
    if (engine::Time::frameCount() == 3) events.push_back("before after-update");
  });
  Frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"before after-update", "~Hero{CAlpha}"}));
}

TEST_F(EntityTest, DisablingTheEntityUnregistersOnceAndReEnablingKeepsTheLastSet) {
  engine::SceneObject& go = Spawn<Entity, CAlpha>("Hero");
  Frames(1);
  Entity& e = *go.GetComponent<Entity>();
  events.clear();
  e.SetEnabled(false);
  // The repeated call changes nothing and must not announce a second "-" line.
  e.SetEnabled(false);
  EXPECT_EQ(events, (std::vector<std::string>{"-Hero{CAlpha}"}));
  EXPECT_FALSE(EntitiesContainer::Instance()->RegisteredEntities().Contains(e));
  // Registration is immediate and carries the set computed earlier, so the line reads
  // "+Hero{CAlpha}" and not "+Hero{}" as for a fresh entity.
  e.SetEnabled(true);
  EXPECT_EQ(events, (std::vector<std::string>{"-Hero{CAlpha}", "+Hero{CAlpha}"}));
}

TEST_F(EntityTest, AComponentWithoutAnEntityAttachesOneAndASecondReusesIt) {
  engine::SceneObject& go = Spawn<CAlpha, CBeta>("Crate");
  // Spawning alone attaches no entity; that happens once frames run.
  EXPECT_EQ(go.GetComponent<Entity>(), nullptr);
  Frames(2);
  ASSERT_EQ(go.GetComponents<Entity>().size(), 1u);
  Entity* e = go.GetComponent<Entity>();
  EXPECT_EQ(go.GetComponent<CAlpha>()->entity(), e);
  EXPECT_EQ(go.GetComponent<CBeta>()->entity(), e);
  // A single "~" line with both types shows that the two components were catalogued on the shared
  // entity before its first recomputation.
  EXPECT_EQ(events, (std::vector<std::string>{"+Crate{}", "~Crate{CAlpha,CBeta}"}));
}

TEST_F(EntityTest, EnableComponentAttachesAMissingOneAndDisableComponentIgnoresOne) {
  engine::SceneObject& go = Spawn<Entity>("Hero");
  Entity& e = *go.GetComponent<Entity>();
  // Disabling an absent type must not attach it just to switch it off, unlike EnableComponent
  // below.
  e.DisableComponent<CBeta>();
  EXPECT_EQ(go.GetComponent<CBeta>(), nullptr);
  e.EnableComponent<CBeta>();
  CBeta* beta = go.GetComponent<CBeta>();
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(e.EComponent<CBeta>(), beta);
  EXPECT_TRUE(beta->enabled());
  // Adding a type that is already catalogued hands back the existing component, so no duplicate
  // arises.
  EXPECT_EQ(&e.AddEComponent<CBeta>(), beta);
  Frames(2);
  EXPECT_EQ(events.back(), "~Hero{CBeta}");
}

TEST_F(EntityTest, EComponentIsByExactTypeAndIgnoresTheEnabledState) {
  engine::SceneObject& go = Spawn<Entity, CAlpha>("Hero");
  Entity& e = *go.GetComponent<Entity>();
  go.GetComponent<CAlpha>()->Disable();
  EXPECT_EQ(e.EComponent<CAlpha>(), go.GetComponent<CAlpha>());
  EXPECT_EQ(e.EComponent<CBeta>(), nullptr);
}

TEST_F(EntityTest, EntitiesWithAComponentCountOnlyRegisteredEntitiesAndTheirLastComputedTypes) {
  engine::SceneObject& a = Spawn<Entity, CAlpha>("A");
  Spawn<Entity, CAlpha, CBeta>("B");
  engine::SceneObject& c = Spawn<Entity, CAlpha>("C");
  EXPECT_TRUE(CAlpha::GetAllEntities().empty());  // nothing computed yet
  Frames(1);
  EXPECT_EQ(CAlpha::GetAllEntities().size(), 3u);
  EXPECT_EQ(CBeta::GetAllEntities().size(), 1u);
  // Unregistering takes effect at once, while switching off a component waits for a frame: the
  // count goes from 3 to 2 for C here, then to 1 for A after the next frame.
  c.GetComponent<Entity>()->SetEnabled(false);
  a.GetComponent<CAlpha>()->Disable();
  EXPECT_EQ(CAlpha::GetAllEntities().size(), 2u);  // A still counts until its recomputation
  Frames(1);
  ASSERT_EQ(CAlpha::GetAllEntities().size(), 1u);
  EXPECT_EQ(CAlpha::GetAllEntities()[0]->gameObject().GetName(), "B");
}

TEST_F(EntityTest, ComponentHooksRunInOrderAndTheBagIsEmptiedBeforeTheDisableHook) {
  engine::SceneObject& go = Spawn<Entity, CAlpha>("Hero");
  CAlpha& alpha = *go.GetComponent<CAlpha>();
  int ended = 0;
  alpha.LifetimeDisposables.Add(engine::Disposable::FromAction([&] { ++ended; }));
  alpha.Disable();
  // The second Disable must neither run the hook nor end anything again, so ended stays at 1 and
  // the trace holds one "disabled" line.
  alpha.Disable();
  alpha.Enable();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"alpha created", "alpha enabled", "alpha disabled, bag 0", "alpha enabled"}));
  // The bag is reusable after a disable.
  alpha.LifetimeDisposables.Add(engine::Disposable::FromAction([&] { ++ended; }));
  alpha.Disable();
  EXPECT_EQ(ended, 2);
}

TEST_F(EntityTest, AnInactiveObjectLeavesTheRegistryAndRecomputesOnlyOnceActiveAgain) {
  engine::SceneObject& go = Spawn<Entity, CAlpha, CBeta>("Hero");
  Frames(1);
  events.clear();
  go.SetActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"-Hero{CAlpha,CBeta}"}));
  go.GetComponent<Entity>()->UpdateRegistration();  // stops on an inactive object
  Frames(2);
  EXPECT_EQ(events.size(), 1u);
  // Switched while the object is inactive, so the set goes stale: the entity returns as
  // {CAlpha,CBeta} and drops CBeta in the following frame.
  go.GetComponent<CBeta>()->Disable();
  go.SetActive(true);
  EXPECT_EQ(events.back(), "+Hero{CAlpha,CBeta}");
  Frames(1);
  EXPECT_EQ(events.back(), "~Hero{CAlpha}");
}

TEST_F(EntityTest, AComponentAddedToALiveEntityJoinsItsCatalogueAtItsFirstStart) {
  engine::SceneObject& go = Spawn<Entity, CAlpha>("Hero");
  Frames(1);
  go.AddComponent<CGamma>();
  // One frame is enough for the new component to start, be catalogued and appear in the recomputed
  // set.
  Frames(1);
  EXPECT_EQ(events.back(), "~Hero{CAlpha,CGamma}");
  EXPECT_EQ(go.GetComponent<Entity>()->EComponent<CGamma>(), go.GetComponent<CGamma>());
}

TEST_F(EntityTest, ASecondComponentOfOneTypeIsReportedOnceAndLeftOut) {
  // Built outside the scene so that both duplicates are in place before the entity comes up, and
  // so that the test holds a reference to the first one.
  auto object = std::make_unique<engine::SceneObject>("Twins");
  object->AddComponent<Entity>();
  CBeta& first = object->AddComponent<CBeta>();
  object->AddComponent<CBeta>();
  engine::SceneObject& go = engine().activeScene().Adopt(std::move(object));
  Frames(2);
  // Compares the complete list after two frames, so a second report when the left-out component
  // starts would fail here.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"[Entity]: Couldn't catalog component enttest::CBeta -> Twins! Another "
                                      "component of this type is already cataloged."}));
  EXPECT_EQ(go.GetComponent<Entity>()->EComponent<CBeta>(), &first);
}

TEST_F(EntityTest, ADestroyedComponentCountsAsAbsent) {
  engine::SceneObject& go = Spawn<Entity, CAlpha, CBeta>("Hero");
  Frames(1);
  // Destroy is followed by frames before its effect is checked, whereas tests using DestroyNow
  // check the result straight away.
  engine::Engine::Destroy(*go.GetComponent<CBeta>());
  Frames(2);
  EXPECT_EQ(events.back(), "~Hero{CAlpha}");
  EXPECT_EQ(go.GetComponent<Entity>()->EComponent<CBeta>(), nullptr);
}

TEST_F(EntityTest, AComponentAddedAfterTheDestructionOfOneOfItsTypeIsCataloguedAndCounts) {
  engine::SceneObject& go = Spawn<Entity, CAlpha, CBeta>("Hero");
  Entity& e = *go.GetComponent<Entity>();
  Frames(1);
  engine::Engine::Destroy(*go.GetComponent<CBeta>());
  Frames(2);
  EXPECT_EQ(events.back(), "~Hero{CAlpha}");
  CBeta& again = e.AddEComponent<CBeta>();
  EXPECT_EQ(e.EComponent<CBeta>(), &again);
  Frames(2);
  // A destroyed component still holding its type's place would make the new one a duplicate and
  // log an error.
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
  EXPECT_EQ(events.back(), "~Hero{CAlpha,CBeta}");
  EXPECT_EQ(e.EComponent<CBeta>(), &again);
  // Once more: each destruction frees the type for the next one.
  engine::Engine::DestroyNow(again);
  EXPECT_EQ(e.EComponent<CBeta>(), nullptr);
  CBeta& third = e.AddEComponent<CBeta>();
  Frames(1);
  EXPECT_EQ(e.EComponent<CBeta>(), &third);
  EXPECT_EQ(events.back(), "~Hero{CAlpha,CBeta}");
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(EntityTest, ALeftOutComponentIsCataloguedAtItsStartWhenTheFirstOfItsTypeIsGoneByThen) {
  auto object = std::make_unique<engine::SceneObject>("Twins");
  object->AddComponent<Entity>();
  CBeta& first = object->AddComponent<CBeta>();
  CBeta& second = object->AddComponent<CBeta>();
  engine::SceneObject& go = engine().activeScene().Adopt(std::move(object));
  Entity& e = *go.GetComponent<Entity>();
  ASSERT_EQ(log().Lines(LogLevel::Error).size(), 1u);  // left out when the entity was created
  // The first one goes before any frame has run, so its place is free when the second one starts.
  engine::Engine::DestroyNow(first);
  Frames(1);
  EXPECT_EQ(e.EComponent<CBeta>(), &second);
  EXPECT_EQ(events.back(), "~Twins{CBeta}");
  // Still 1: taking the freed place is not a duplicate and logs nothing further.
  EXPECT_EQ(log().Lines(LogLevel::Error).size(), 1u);
  // A newcomer is a duplicate of the now catalogued one, and says so.
  go.AddComponent<CBeta>();
  Frames(1);
  EXPECT_EQ(log().Lines(LogLevel::Error).size(), 2u);
  EXPECT_EQ(e.EComponent<CBeta>(), &second);
}

TEST_F(EntityTest, AComponentThatHooksTheEngineIsReportedPerConstructionAndStillWorks) {
  Spawn<Entity, CRogue>("One");
  engine::SceneObject& two = Spawn<Entity, CRogue>("Two");
  const std::string line = "[EntityComponent]: Prohibited method declared! EntityComponent = enttest::CRogue; methodName = OnUpdate";
  // Two entities of the same class give two identical lines, so the report is not limited to once
  // per type.
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{line, line}));
  Frames(2);
  EXPECT_EQ(two.GetComponent<CRogue>()->updates, 2);
  EXPECT_EQ(two.GetComponent<CRogue>()->enables, 1);
  EXPECT_EQ(events.back(), "~Two{CRogue}");
}

TEST_F(EntityTest, ARaisedFlagIsServedInTheNextStepThatFindsTheEntityEnabled) {
  engine::SceneObject& go = Spawn<Entity, CAlpha>("Hero");
  Frames(1);
  Entity& e = *go.GetComponent<Entity>();
  events.clear();
  // Raised by hand with no component changed; the flag alone is enough to cause the final
  // "~Hero{CAlpha}" although the set stays the same.
  e.SetNeedToUpdateRegistration(true);
  e.SetEnabled(false);
  Frames(1);  // away: the flag waits
  EXPECT_TRUE(e.NeedToUpdateRegistration());
  EXPECT_EQ(events, (std::vector<std::string>{"-Hero{CAlpha}"}));
  e.SetEnabled(true);
  Frames(1);
  EXPECT_FALSE(e.NeedToUpdateRegistration());
  EXPECT_EQ(events, (std::vector<std::string>{"-Hero{CAlpha}", "+Hero{CAlpha}", "~Hero{CAlpha}"}));
}

TEST_F(EntityTest, DestroyingAnEntityWithARaisedFlagLeavesNothingBehind) {
  engine::SceneObject& a = Spawn<Entity, CAlpha>("A");
  engine::SceneObject& b = Spawn<Entity, CAlpha>("B");
  Frames(1);
  events.clear();
  a.GetComponent<CAlpha>()->Disable();
  b.GetComponent<CAlpha>()->Disable();
  // A goes while its recomputation is still pending: it leaves with its old set, "-A{CAlpha}", and
  // no "~" line for it may follow, while B is served normally.
  engine::Engine::DestroyNow(a);
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"-A{CAlpha}", "~B{}"}));
}

// The check reads what the component's own class declares, whatever class its base was made for.
TEST_F(EntityTest, AComponentIsCheckedForEngineHandlersAsItsConcreteClass) {
  struct Case {
    const char* why;
    // A callable, because the component class is a template argument of Spawn and cannot be stored
    // as data in the table.
    std::function<void()> spawn;
    std::vector<std::string> lines;
  };
  const std::string prefix = "[EntityComponent]: Prohibited method declared! EntityComponent = ";
  const std::vector<Case> cases = {
      {"a subclass of a component declares a handler", [this] { Spawn<Entity, CBar>("Bar"); },
       {prefix + "enttest::CBar; methodName = OnUpdate"}},
      {"its base declares none", [this] { Spawn<Entity, CFoo>("Foo"); }, {}},
      {"a base declares one, the subclass none: inherited ones do not count", [this] { Spawn<Entity, CQuiet>("Quiet"); },
       {}},
      {"that base itself", [this] { Spawn<Entity, CHooking>("Hooking"); },
       {prefix + "enttest::CHooking; methodName = OnLateUpdate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case must see just its own lines, not those logged by the cases before it.
    log().Clear();
    c.spawn();
    EXPECT_EQ(log().Lines(LogLevel::Error), c.lines);
  }
}

// A template instantiated twice reports a hooking component twice: the instance the template compiler
// makes only to read the component's fields is not one.
TEST_F(EntityTest, ATemplateReportsAHookingComponentOncePerInstance) {
  // Together with the process id this keeps directories apart, both between test processes running
  // side by side and between repeated runs within one process.
  static std::atomic<int> counter{0};
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("corvane-entity-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(root);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the database loads it.
  std::ofstream(root / "rogue.prefab.json") << R"({"name": "Rogue", "components": [{"type": "enttest::CRogue"}]})";
  {
    // The inner block ends the database and the loaded handle before their directory is removed.
    engine::AssetDatabase assets(root);
    auto rogue = assets.Load<engine::Template>("rogue.prefab.json");
    ASSERT_TRUE(rogue);
    engine::Instantiate(*rogue);
    engine::Instantiate(*rogue);
  }
  std::filesystem::remove_all(root);
  const std::string line = "[EntityComponent]: Prohibited method declared! EntityComponent = enttest::CRogue; methodName = OnUpdate";
  // Exactly two lines for two Instantiate calls; a report from compiling the template would add a
  // third.
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{line, line}));
}

}  // namespace enttest
