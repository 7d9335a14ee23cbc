#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "framework/core/managers/manager.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/managers/managers_container.hpp"
#include "framework/utilities/errors.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace mgrtest {

using corvane::Manager;
using corvane::Managers;
using corvane::ManagersContainer;
using engine::LogLevel;
using engine::Task;

// Initialises at once.
class MAlpha final : public Manager<MAlpha> {
  ENGINE_OBJECT(MAlpha, corvane::Manager<MAlpha>)
};

// Initialises when the test opens the gate; records its hooks.
class MGated final : public Manager<MGated> {
  ENGINE_OBJECT(MGated, corvane::Manager<MGated>)

 public:
  engine::TaskCompletionSource<> gate;
  int initializations = 0;
  std::vector<std::string> disableSaw;

 protected:
  Task<> ManagerInitialization() override {
    ++initializations;
    gate = engine::TaskCompletionSource<>();
    return gate.GetTask();
  }
  void OnManagerDisable() override {
    disableSaw.push_back(Managers::Resolve<MGated>() ? "registered" : "unregistered");
    disableSaw.push_back("bag " + std::to_string(LifetimeDisposables.Count()));
  }
};

// Finds a fatal problem during its initialisation.
class MAborting final : public Manager<MAborting> {
  ENGINE_OBJECT(MAborting, corvane::Manager<MAborting>)

 protected:
  Task<> ManagerInitialization() override {
    AbortRegistration();
    return Task<>::Completed();
  }
};

class MFailing final : public Manager<MFailing> {
  ENGINE_OBJECT(MFailing, corvane::Manager<MFailing>)

 protected:
  Task<> ManagerInitialization() override {
    return Task<>::FromException(std::make_exception_ptr(std::runtime_error("config missing")));
  }
};

// Declares three engine handlers itself: two of them are prohibited for managers.
class MBad final : public Manager<MBad> {
  ENGINE_OBJECT(MBad, corvane::Manager<MBad>)

 public:
  void OnStart() override {}
  void OnUpdate() override {}
  void OnDestroy() override { Manager::OnDestroy(); }
};

// A manager made for subclassing that declares a prohibited handler itself, and two subclasses: one
// declaring another, one declaring none (inherited handlers do not count).
class MHooking : public Manager<MHooking> {
  ENGINE_OBJECT(MHooking, corvane::Manager<MHooking>)

 public:
  void OnEnable() override { Manager::OnEnable(); }
};
class MHookingChild final : public MHooking {
  ENGINE_OBJECT(MHookingChild, MHooking)

 public:
  void OnStart() override {}
};
class MQuietChild final : public MHooking {
  ENGINE_OBJECT(MQuietChild, MHooking)
};

// Waits for MGated in its initialisation, so it registers inside MGated's registration.
class MDependent final : public Manager<MDependent> {
  ENGINE_OBJECT(MDependent, corvane::Manager<MDependent>)

 protected:
  Task<> ManagerInitialization() override { co_await Managers::ResolveAsync<MGated>(); }
};

// Waits for a gate in its set-up and tells, through `seen` (never through itself: it may be gone), what
// the set-up's check said after the wait.
class MWaiting final : public Manager<MWaiting> {
  ENGINE_OBJECT(MWaiting, corvane::Manager<MWaiting>)

 public:
  engine::TaskCompletionSource<> gate;
  std::vector<bool>* seen = nullptr;

 protected:
  Task<> ManagerInitialization() override {
    const SetUp stillOurs = CurrentSetUp();
    std::vector<bool>* out = seen;
    gate = engine::TaskCompletionSource<>();
    co_await gate.GetTask();
    out->push_back(static_cast<bool>(stillOurs));
  }
};

class ManagersTest : public corvane::testing::CorvaneTest {
 protected:
  template <class M>
  M& Make(const std::string& name) {
    return *Spawn<M>(name).template GetComponent<M>();
  }
};

TEST_F(ManagersTest, SynchronousInitialisationRegistersInsideTheEnable) {
  MAlpha& m = Make<MAlpha>("Alpha");
  EXPECT_EQ(Managers::Resolve<MAlpha>(), &m);
  Task<MAlpha*> lookup = Managers::ResolveAsync<MAlpha>();
  ASSERT_TRUE(lookup.IsCompleted());  // already registered: no frame passes
  EXPECT_EQ(lookup.Result(), &m);
  EXPECT_EQ(ManagersContainer::Instance()->Resolve<MGated>(), nullptr);
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(ManagersTest, RegistersOnlyWhenItsInitialisationCompletesAndWakesWaitingLookupsInThatCall) {
  MGated& m = Make<MGated>("Gated");
  EXPECT_EQ(Managers::Resolve<MGated>(), nullptr);
  Task<MGated*> lookup = Managers::ResolveAsync<MGated>();
  Frames(3);
  EXPECT_FALSE(lookup.IsCompleted());
  m.gate.SetResult();
  ASSERT_TRUE(lookup.IsCompleted());
  EXPECT_EQ(lookup.Result(), &m);
  EXPECT_EQ(Managers::Resolve<MGated>(), &m);
}

TEST_F(ManagersTest, ALookupWaitingBehindANestedRegistrationStillCompletes) {
  // The dependent's lookup waits first; when the gated manager registers, the dependent resumes and
  // registers inside that notification. A lookup that started waiting after it must not miss the
  // gated manager going by.
  MGated& gated = Make<MGated>("Gated");
  Make<MDependent>("Dependent");
  Task<MGated*> late = Managers::ResolveAsync<MGated>();
  gated.gate.SetResult();
  EXPECT_NE(Managers::Resolve<MDependent>(), nullptr);
  ASSERT_TRUE(late.IsCompleted());
  EXPECT_EQ(late.Result(), &gated);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(ManagersTest, AnAbortedManagerTimesOutAfterThirtySecondsOfRealTime) {
  Make<MAborting>("Aborting");
  Make<MAlpha>("Alpha");
  Task<MAborting*> lookup = Managers::ResolveAsync<MAborting>();
  Task<> all = Managers::AllManagersRegistration();
  // Real time, not game time: a stopped game clock does not hold the time-out.
  engine::Time::setTimeScale(0.f);
  engine().RunFor(29.9);
  EXPECT_FALSE(lookup.IsCompleted());
  EXPECT_FALSE(all.IsCompleted());
  EXPECT_TRUE(log().Lines().empty());
  engine().RunFor(0.2);
  ASSERT_TRUE(lookup.IsCompleted());
  EXPECT_EQ(lookup.Result(), nullptr);
  EXPECT_TRUE(all.IsCompletedSuccessfully());
  // Both waits timed out: each wrote its two lines.
  const auto errors = log().Lines(LogLevel::Error);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "[ManagersContainer]: Awaiting for mgrtest::MAborting Manager timed out!");
  EXPECT_EQ(errors[1].rfind("StackTrace: at ", 0), 0u) << errors[1];
  EXPECT_NE(errors[1].find("managers_test.cpp:"), std::string::npos) << errors[1];
  EXPECT_EQ(errors[2], errors[0]);
  EXPECT_EQ(Managers::Resolve<MAborting>(), nullptr);
}

TEST_F(ManagersTest, ASecondInstanceIsRefusedAndItsDisableRemovesTheEntryOfTheType) {
  MAlpha& first = Make<MAlpha>("First");
  MAlpha& second = Make<MAlpha>("Second");
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{
                "[ManagersContainer]: Couldn't add mgrtest::MAlpha manager to catalog Another instance of this "
                "manager is already added.",
                "[ManagersContainer]: Couldn't register manager mgrtest::MAlpha -> Second! Another instance of "
                "this manager is already registered."}));
  EXPECT_EQ(Managers::Resolve<MAlpha>(), &first);
  second.SetEnabled(false);
  EXPECT_EQ(Managers::Resolve<MAlpha>(), nullptr);
  EXPECT_EQ(ManagersContainer::Instance()->CatalogedManagersTypes().size(), 1u);
}

TEST_F(ManagersTest, DisablingBeforeTheInitialisationCompletesCancelsThatRegistration) {
  MGated& m = Make<MGated>("Gated");
  engine::TaskCompletionSource<> firstGate = m.gate;
  m.SetEnabled(false);
  firstGate.SetResult();
  EXPECT_EQ(Managers::Resolve<MGated>(), nullptr);
  m.SetEnabled(true);
  EXPECT_EQ(m.initializations, 2);
  EXPECT_EQ(Managers::Resolve<MGated>(), nullptr);
  m.gate.SetResult();
  EXPECT_EQ(Managers::Resolve<MGated>(), &m);
  // The disable hook runs after the manager left the registry and its bag was emptied.
  m.SetEnabled(false);
  EXPECT_EQ(m.disableSaw, (std::vector<std::string>{"unregistered", "bag 0", "unregistered", "bag 0"}));
}

// A set-up still waiting when its manager goes keeps running (only the registration is cancelled): its
// check tells it whether the manager it began for is still there, enabled, and not set up anew.
TEST_F(ManagersTest, ASetUpLearnsAfterEachWaitWhetherItIsStillTheManagersCurrentOne) {
  enum class Then { Nothing, Disable, DisableAndEnable, Destroy };
  const struct {
    Then then;
    bool expected;
  } cases[] = {{Then::Nothing, true}, {Then::Disable, false}, {Then::DisableAndEnable, false}, {Then::Destroy, false}};
  for (const auto& c : cases) {
    std::vector<bool> seen;
    engine::SceneObject& go = Spawn("Waiting");
    go.SetActive(false);
    MWaiting& m = go.AddComponent<MWaiting>();
    m.seen = &seen;
    go.SetActive(true);
    engine::TaskCompletionSource<> firstGate = m.gate;
    if (c.then == Then::Disable || c.then == Then::DisableAndEnable) m.SetEnabled(false);
    if (c.then == Then::DisableAndEnable) m.SetEnabled(true);
    if (c.then == Then::Destroy) engine::Engine::DestroyNow(go);
    firstGate.SetResult();
    EXPECT_EQ(seen, std::vector<bool>{c.expected}) << static_cast<int>(c.then);
    if (c.then != Then::Destroy) engine::Engine::DestroyNow(go);
  }
}

TEST_F(ManagersTest, AFailedInitialisationIsLoggedAndNeverRegisters) {
  Make<MFailing>("Failing");
  Frames(1);
  EXPECT_EQ(Managers::Resolve<MFailing>(), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unhandled exception in task: config missing"));
}

TEST_F(ManagersTest, ForceRegistrationRegistersAtOnceAndOnlyOnce) {
  MGated& m = Make<MGated>("Gated");
  m.ForceRegistration();
  EXPECT_EQ(Managers::Resolve<MGated>(), &m);
  m.gate.SetResult();  // the later completion does not register again (no duplicate error)
  EXPECT_TRUE(log().Lines().empty());
  m.ForceRegistration();
  EXPECT_EQ(log().Lines(LogLevel::Info),
            (std::vector<std::string>{"[Manager]: Manager mgrtest::MGated is already registered."}));
}

TEST_F(ManagersTest, NullManagersAreArgumentErrors) {
  ManagersContainer* container = ManagersContainer::Instance();
  try {
    container->RegisterManager<MAlpha>(static_cast<MAlpha*>(nullptr));
    FAIL() << "expected an argument error";
  } catch (const corvane::ArgumentNullError& e) {
    EXPECT_EQ(e.parameter(), "manager");
    EXPECT_STREQ(e.what(), "manager: must not be null (a destroyed object counts as null)");
  }
  EXPECT_THROW(container->UnregisterManager<MAlpha>(static_cast<MAlpha*>(nullptr)), corvane::ArgumentNullError);
}

TEST_F(ManagersTest, TheCatalogueFollowsCreationAndDestruction) {
  MAlpha& a = Make<MAlpha>("Alpha");
  Make<MGated>("Gated");
  const auto& catalog = ManagersContainer::Instance()->CatalogedManagersTypes();
  ASSERT_EQ(catalog.size(), 2u);
  EXPECT_EQ(catalog[0], &MAlpha::StaticType());
  EXPECT_EQ(catalog[1], &MGated::StaticType());
  engine::Engine::DestroyNow(a.gameObject());
  ASSERT_EQ(catalog.size(), 1u);
  EXPECT_EQ(catalog[0], &MGated::StaticType());
}

TEST_F(ManagersTest, AManagerThatLeftTheRegistryIsNotHandedToALaterLookup) {
  MAlpha& m = Make<MAlpha>("Alpha");
  m.SetEnabled(false);
  Task<MAlpha*> lookup = Managers::ResolveAsync<MAlpha>();
  EXPECT_FALSE(lookup.IsCompleted());
  m.SetEnabled(true);  // registers again
  ASSERT_TRUE(lookup.IsCompleted());
  EXPECT_EQ(lookup.Result(), &m);
}

TEST_F(ManagersTest, TheWalkOverAllManagersFailsWhenTheCatalogueChangesMeanwhile) {
  Make<MAborting>("Aborting");
  Task<> all = Managers::AllManagersRegistration();
  Make<MAlpha>("Alpha");
  engine().RunFor(30.1);
  ASSERT_TRUE(all.IsCompleted());
  EXPECT_TRUE(all.IsFaulted());
  EXPECT_THROW(all.Result(), std::logic_error);
}

TEST_F(ManagersTest, AtQuitTheContainerIsGoneAndDisablingSkipsIt) {
  MAlpha& m = Make<MAlpha>("Alpha");
  ManagersContainer* container = ManagersContainer::Instance();
  engine().RequestQuit();
  m.SetEnabled(false);
  EXPECT_EQ(container->Resolve<MAlpha>(), &m);
  EXPECT_EQ(log().Lines(LogLevel::Warning),
            (std::vector<std::string>{
                "[Singleton] Instance 'corvane::ManagersContainer' already destroyed. Returning null."}));
  EXPECT_EQ(Managers::Resolve<MAlpha>(), nullptr);
}

TEST_F(ManagersTest, ProhibitedHandlersAreReportedWhenPlacedOnAnObject) {
  MBad& bad = Make<MBad>("Bad");
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"[Manager]: Prohibited method declared! Manager = mgrtest::MBad; methodName = OnStart",
                                      "[Manager]: Prohibited method declared! Manager = mgrtest::MBad; methodName = OnDestroy"}));
  // Only reported: it still registers.
  EXPECT_EQ(Managers::Resolve<MBad>(), &bad);
}

// The check reads what the manager's own class declares, whatever class its base was made for, and
// runs for managers placed on an object only: an instance made only to learn about its class is not one.
TEST_F(ManagersTest, AManagerIsCheckedForProhibitedHandlersAsItsConcreteClass) {
  struct Case {
    const char* why;
    std::function<engine::SceneObject*()> spawn;  // the object to remove again, if any
    std::vector<std::string> lines;
  };
  const std::string prefix = "[Manager]: Prohibited method declared! Manager = ";
  const std::vector<Case> cases = {
      {"a subclass of a manager declares a handler", [this] { return &Make<MHookingChild>("Child").gameObject(); },
       {prefix + "mgrtest::MHookingChild; methodName = OnStart"}},
      {"a base declares one, the subclass none", [this] { return &Make<MQuietChild>("Quiet").gameObject(); }, {}},
      {"that base itself", [this] { return &Make<MHooking>("Hooking").gameObject(); }, {prefix + "mgrtest::MHooking; methodName = OnEnable"}},
      {"an instance made by its class's factory, on no object", []() -> engine::SceneObject* {
         engine::TypeKeyOf<MBad>().Create();
         return nullptr;
       }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log().Clear();
    engine::SceneObject* made = c.spawn();
    EXPECT_EQ(log().Lines(LogLevel::Error), c.lines);
    // Each case on its own: the subclasses register under their base's type.
    if (made) engine::Engine::DestroyNow(*made);
  }
}

TEST_F(ManagersTest, ResetNamesTheObjectAfterTheClass) {
  MAlpha& m = Make<MAlpha>("Something else");
  m.Reset();
  EXPECT_EQ(m.gameObject().GetName(), "MAlpha");
}

}  // namespace mgrtest
