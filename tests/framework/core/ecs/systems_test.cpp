/*
 * Checks how systems start up, get catalogued by class, are switched by tag and are waited for,
 * and what is logged when one is misused. The fixture systems derive from CountingSystem, whose
 * counters show which hooks ran; ESSlow holds its initialisation open until the test completes its
 * gate. Each test spawns systems through Make, advances time with Frames where it matters, then
 * reads the counters, enabled flags, catalogue and captured log. The log checks often compare
 * whole lists of lines, so an extra line fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "framework/core/ecs/base_system.hpp"
#include "framework/core/ecs/esystems.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "framework/core/ecs/systems_container.hpp"
#include "framework/utilities/errors.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace systest {

using corvane::BaseSystem;
using corvane::SystemsContainer;
using engine::LogLevel;
using engine::Task;

// Counts its hooks.
class CountingSystem : public BaseSystem {
 public:
  int updates = 0, fixedUpdates = 0, lateUpdates = 0, disables = 0;
  void OnSystemUpdate() override { ++updates; }
  void OnSystemFixedUpdate() override { ++fixedUpdates; }
  void OnSystemLateUpdate() override { ++lateUpdates; }
  void OnSystemDisable() override { ++disables; }
};

// Initialises when the test opens its gate.
class ESSlow final : public CountingSystem {
  ENGINE_OBJECT(ESSlow, CountingSystem)

 public:
  // Replaced on every enable, so a test that wants to finish an earlier run must copy the gate
  // before enabling the system again.
  engine::TaskCompletionSource<> gate;
  int enables = 0;
  Task<> OnSystemEnable() override {
    ++enables;
    // Each run needs its own source: with a shared one, completing the first run would complete
    // the second as well.
    gate = engine::TaskCompletionSource<>();
    return gate.GetTask();
  }
};

// The two tag declarations overlap in "y", which must appear once in the merged list. It has no
// OnSystemEnable of its own, so it counts as initialised without the test's help.
class ESQuick final : public CountingSystem {
  ENGINE_OBJECT(ESQuick, CountingSystem)
  CORVANE_SYSTEM_TAGS("x", "y")
  CORVANE_SYSTEM_TAGS("y", "z")
};

class ESTaggedX final : public CountingSystem {
  ENGINE_OBJECT(ESTaggedX, CountingSystem)
  CORVANE_SYSTEM_TAGS("x")
};

// Differs from ESTaggedX only in the case of its tag, so it shows whether tag matching is
// case-sensitive.
class ESUpperX final : public CountingSystem {
  ENGINE_OBJECT(ESUpperX, CountingSystem)
  CORVANE_SYSTEM_TAGS("X")
};

class ESUntagged final : public CountingSystem {
  ENGINE_OBJECT(ESUntagged, CountingSystem)
};

// Names ESUntagged in both declarations; a missing system must still give one line per check, not
// two.
class ESNeedy final : public CountingSystem {
  ENGINE_OBJECT(ESNeedy, CountingSystem)
  CORVANE_REQUIRE_ANOTHER_SYSTEMS(ESQuick, ESUntagged)
  CORVANE_REQUIRE_ANOTHER_SYSTEMS(ESUntagged)
};

class ESRogue final : public CountingSystem {
  ENGINE_OBJECT(ESRogue, CountingSystem)

 public:
  // Forwards to the base handler, so the late-update hook still runs although the override is
  // reported.
  void OnLateUpdate() override { BaseSystem::OnLateUpdate(); }
};

// Replaces the creation handler without calling the framework's.
class ESOwnCreation final : public CountingSystem {
  ENGINE_OBJECT(ESOwnCreation, CountingSystem)

 public:
  // A check placed in the base's creation handler would not run for this class, so the report the
  // test expects has to come from elsewhere.
  void OnCreate() override { ++creations; }
  int creations = 0;
};

class ESFailing final : public CountingSystem {
  ENGINE_OBJECT(ESFailing, CountingSystem)

 public:
  // Hands the failure back in an already faulted task instead of throwing out of the hook.
  Task<> OnSystemEnable() override {
    return Task<>::FromException(std::make_exception_ptr(std::runtime_error("no manager")));
  }
};

class ESAuto final : public CountingSystem {
  ENGINE_OBJECT(ESAuto, CountingSystem)
  CORVANE_REGISTER_AUTOMATICALLY()
};

// Carries the same marker as ESAuto, but the test places it by hand first, so registration meets a
// system that is already there.
class ESAutoPlaced final : public CountingSystem {
  ENGINE_OBJECT(ESAutoPlaced, CountingSystem)
  CORVANE_REGISTER_AUTOMATICALLY()
};

class SystemsTest : public corvane::testing::CorvaneTest {
 protected:
  template <class S>
  S& Make(const std::string& name) {
    // The reference points into the spawned object and dangles once a test destroys that object.
    // The template keyword is needed because the type of the spawned result depends on S.
    return *Spawn<S>(name).template GetComponent<S>();
  }
  SystemsContainer& container() { return *SystemsContainer::Instance(); }
};

TEST_F(SystemsTest, NoPerFrameHookRunsBeforeTheInitialisationCompletes) {
  ESSlow& s = Make<ESSlow>("Slow");
  Frames(5);
  EXPECT_FALSE(s.Initialized().Value());
  EXPECT_EQ(s.updates + s.fixedUpdates + s.lateUpdates, 0);
  // Completing the gate finishes the initialisation inside this call; the next check passes
  // without a frame in between.
  s.gate.SetResult();
  EXPECT_TRUE(s.Initialized().Value());
  Frames(5);
  EXPECT_EQ(s.updates, 5);
  EXPECT_EQ(s.lateUpdates, 5);
  // Fixed steps need not match frames one for one, so only their presence is checked.
  EXPECT_GT(s.fixedUpdates, 0);
}

TEST_F(SystemsTest, ReEnablingDuringTheInitialisationDiscardsTheFirstRun) {
  ESSlow& s = Make<ESSlow>("Slow");
  // Keeps hold of the first run's source, because enabling again overwrites the member.
  engine::TaskCompletionSource<> first = s.gate;
  s.SetEnabled(false);
  s.SetEnabled(true);
  EXPECT_EQ(s.enables, 2);
  EXPECT_EQ(s.disables, 1);
  // The outdated run finishes while the second is still waiting; it must not mark the system as
  // initialised.
  first.SetResult();
  EXPECT_FALSE(s.Initialized().Value());
  s.gate.SetResult();
  EXPECT_TRUE(s.Initialized().Value());
  // Disabling leaves the value alone; the next enable resets it.
  s.SetEnabled(false);
  EXPECT_TRUE(s.Initialized().Value());
  s.SetEnabled(true);
  EXPECT_FALSE(s.Initialized().Value());
}

TEST_F(SystemsTest, TagsMergeInOrderAndSwitchOnlyExactMatches) {
  ESQuick& quick = Make<ESQuick>("Quick");
  ESTaggedX& x = Make<ESTaggedX>("X");
  ESUpperX& upper = Make<ESUpperX>("UpperX");
  ESUntagged& plain = Make<ESUntagged>("Plain");
  EXPECT_EQ(quick.Tags(), (std::vector<std::string>{"x", "y", "z"}));
  // Switches off quick (x, y, z) and x; "X" and the untagged system stay on. The later call for
  // "z" brings back quick alone.
  container().DisableSystemsWithTag("x");
  EXPECT_FALSE(quick.enabled());
  EXPECT_FALSE(x.enabled());
  EXPECT_TRUE(upper.enabled());
  EXPECT_TRUE(plain.enabled());
  container().EnableSystemsWithTag("z");
  EXPECT_TRUE(quick.enabled());
  EXPECT_FALSE(x.enabled());
  container().DisableAllRegisteredSystems();
  EXPECT_FALSE(upper.enabled() || plain.enabled() || quick.enabled());
  // Turns on x too, which was already off before the call that disabled everything: no earlier
  // state is restored.
  container().EnableAllRegisteredSystems();
  EXPECT_TRUE(upper.enabled() && plain.enabled() && quick.enabled() && x.enabled());
}

TEST_F(SystemsTest, TheCatalogueKnowsWhatIsThereAndEnabled) {
  ESQuick& quick = Make<ESQuick>("Quick");
  EXPECT_TRUE(container().CheckIfSystemCataloged<ESQuick>());
  EXPECT_TRUE(container().CheckIfSystemEnabled<ESQuick>());
  EXPECT_FALSE(container().CheckIfSystemCataloged<ESUntagged>());
  quick.SetEnabled(false);
  EXPECT_TRUE(container().CheckIfSystemCataloged<ESQuick>());
  EXPECT_FALSE(container().CheckIfSystemEnabled<ESQuick>());
  // Enabled again first, so the false results below come from the destruction and not from the
  // earlier disable.
  quick.SetEnabled(true);
  engine::Engine::DestroyNow(quick.gameObject());
  EXPECT_FALSE(container().CheckIfSystemCataloged<ESQuick>());
  EXPECT_FALSE(container().CheckIfSystemEnabled<ESQuick>());
}

TEST_F(SystemsTest, ASecondSystemOfAClassIsNotCataloguedButStillRuns) {
  ESQuick& first = Make<ESQuick>("First");
  ESQuick& second = Make<ESQuick>("Second");
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"[SystemsContainer]: Couldn't add system to catalog systest::ESQuick -> Second! "
                                      "Another instance of this system is already added."}));
  // The second system is still enabled here, so a lookup that considered it would answer true.
  first.SetEnabled(false);
  EXPECT_FALSE(container().CheckIfSystemEnabled<ESQuick>());  // the entry is the first one's
  Frames(2);
  EXPECT_EQ(second.updates, 2);
}

TEST_F(SystemsTest, DestroyingTheRefusedSecondSystemLeavesTheFirstOneCatalogued) {
  ESQuick& first = Make<ESQuick>("First");
  ESQuick& second = Make<ESQuick>("Second");
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"[SystemsContainer]: Couldn't add system to catalog systest::ESQuick -> Second! "
                                      "Another instance of this system is already added."}));
  // Removal has to go by instance: going by class alone would drop the first system's entry here.
  engine::Engine::DestroyNow(second.gameObject());
  EXPECT_TRUE(container().CheckIfSystemCataloged<ESQuick>());
  EXPECT_TRUE(container().CheckIfSystemEnabled<ESQuick>());
  container().DisableSystemsWithTag("x");  // still switched through the catalogue
  EXPECT_FALSE(first.enabled());
  EXPECT_TRUE(container().CheckIfSystemCataloged<ESQuick>());
  engine::Engine::DestroyNow(first.gameObject());
  EXPECT_FALSE(container().CheckIfSystemCataloged<ESQuick>());
  // The class is free again.
  Make<ESQuick>("Third");
  EXPECT_TRUE(container().CheckIfSystemEnabled<ESQuick>());
  // Still the one line from the refused second system; the third was accepted silently.
  EXPECT_EQ(log().Lines(LogLevel::Error).size(), 1u);
}

TEST_F(SystemsTest, MissingRequiredSystemsAreLoggedAfterEachInitialisationAndAtStart) {
  Make<ESQuick>("Quick");
  ESNeedy& needy = Make<ESNeedy>("Needy");
  const std::string line =
      "<b>[ESNeedy]:</b> Missing required system! EntitySystem = systest::ESNeedy; requiredSystem = systest::ESUntagged";
  // ESQuick is present, so only ESUntagged is reported. This line comes from the initialisation
  // inside Make, the second one from the start in the first frame.
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{line}));
  Frames(1);
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{line, line}));
  Make<ESUntagged>("Plain");
  needy.SetEnabled(false);
  // Initialises again and repeats the check, which now finds ESUntagged, so the count stays at
  // two.
  needy.SetEnabled(true);
  EXPECT_EQ(log().Count(line), 2u);
}

TEST_F(SystemsTest, ASystemThatHooksTheEngineIsReportedWithItsPrefix) {
  ESRogue& rogue = Make<ESRogue>("Rogue");
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{
                "<b>[ESRogue]:</b> Prohibited method declared! System = systest::ESRogue; methodName = OnLateUpdate"}));
  Frames(1);
  EXPECT_EQ(rogue.lateUpdates, 1);
}

// Reported when it is put on its object, before any handler of its own could run, and only then.
TEST_F(SystemsTest, ASystemThatHooksTheEngineIsReportedAtConstructionActiveOrNot) {
  const std::string prefix = "Prohibited method declared! System = ";
  Make<ESOwnCreation>("Own");
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"<b>[ESOwnCreation]:</b> " + prefix + "systest::ESOwnCreation; methodName = OnCreate"}));
  log().Clear();
  auto object = std::make_unique<engine::SceneObject>("Rogue");
  // Inactive before the component is added, so the report cannot depend on the system being
  // enabled.
  object->SetActive(false);
  object->AddComponent<ESRogue>();
  engine::SceneObject& go = engine().activeScene().Adopt(std::move(object));
  const std::vector<std::string> line{"<b>[ESRogue]:</b> " + prefix + "systest::ESRogue; methodName = OnLateUpdate"};
  EXPECT_EQ(log().Lines(LogLevel::Error), line);
  go.SetActive(true);
  Frames(1);
  // Activation and the first frame must not report the same method a second time.
  EXPECT_EQ(log().Lines(LogLevel::Error), line);
  EXPECT_EQ(go.GetComponent<ESRogue>()->lateUpdates, 1);
}

TEST_F(SystemsTest, AFailedInitialisationLeavesTheSystemWithoutHooksAndItsWaitOpen) {
  ESFailing& s = Make<ESFailing>("Failing");
  Task<> wait = container().SystemInitializationAwaiter<ESFailing>();
  Frames(3);
  EXPECT_FALSE(s.Initialized().Value());
  EXPECT_EQ(s.updates, 0);
  // The failure reaches the log but not the waiting caller, whose task stays pending.
  EXPECT_FALSE(wait.IsCompleted());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unhandled exception in task: no manager"));
}

TEST_F(SystemsTest, WaitingOnAnEmptyCatalogueTakesOneTick) {
  Task<> all = corvane::ESystems::AllSystemsInitialization();
  // Even with nothing to wait for, the task stays open for a tick, which gives systems time to
  // appear.
  EXPECT_FALSE(all.IsCompleted());
  Frames(1);
  EXPECT_TRUE(all.IsCompletedSuccessfully());
}

TEST_F(SystemsTest, WaitsCompleteWhenTheMatchingSystemsHaveInitialised) {
  ESSlow& slow = Make<ESSlow>("Slow");
  Make<ESQuick>("Quick");
  Task<> all = container().AllSystemsInitializationAwaiter();
  Task<> tagged = container().SystemsWithTagInitializationAwaiter("x");
  Task<> one = container().SystemInitializationAwaiter<ESSlow>();
  EXPECT_TRUE(tagged.IsCompleted());  // ESQuick is initialised already
  EXPECT_FALSE(all.IsCompleted());
  EXPECT_FALSE(one.IsCompleted());
  slow.gate.SetResult();
  // Both waits finish inside the SetResult call; no frame is needed.
  EXPECT_TRUE(all.IsCompletedSuccessfully());
  EXPECT_TRUE(one.IsCompletedSuccessfully());
}

TEST_F(SystemsTest, WaitingForAClassThatNeverArrivesLogsAfterOneTick) {
  Task<> one = container().SystemInitializationAwaiter<ESUntagged>();
  Task<> tagged = container().SystemsWithTagInitializationAwaiter("nobody");
  EXPECT_FALSE(one.IsCompleted());
  Frames(1);
  EXPECT_TRUE(one.IsCompletedSuccessfully());
  EXPECT_TRUE(tagged.IsCompletedSuccessfully());
  // Both waits end successfully, but only the one for a class logs; a tag that matches nothing is
  // silent.
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{"System systest::ESUntagged is not cataloged."}));
}

TEST_F(SystemsTest, WaitingForASystemThatArrivesWithinTheTickSucceeds) {
  Task<> one = container().SystemInitializationAwaiter<ESUntagged>();
  engine().AddHook(engine::FrameStage::PlatformEvents, 0, [&] {
    // Limits the spawn to the first frame, since the hook would run again in later ones.
    if (engine::Time::frameCount() == 1) Make<ESUntagged>("Late");
  });
  Frames(1);
  EXPECT_TRUE(one.IsCompletedSuccessfully());
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(SystemsTest, ANullSystemIsAnArgumentError) {
  try {
    container().AddSystemToCatalog(nullptr, ESQuick::StaticType());
    // Reached only if nothing was thrown; without it a call that accepts null would pass
    // unnoticed.
    FAIL() << "expected an argument error";
  } catch (const corvane::ArgumentNullError& e) {
    EXPECT_EQ(e.parameter(), "system");
  }
  // Puts an entry in place, so the last check can show that the refused removal left it alone.
  Make<ESQuick>("Quick");
  try {
    container().RemoveSystemFromCatalog(nullptr, ESQuick::StaticType());
    FAIL() << "expected an argument error";
  } catch (const corvane::ArgumentNullError& e) {
    EXPECT_EQ(e.parameter(), "system");
  }
  EXPECT_TRUE(container().CheckIfSystemCataloged<ESQuick>());
}

TEST_F(SystemsTest, AutomaticRegistrationAttachesMarkedSystemsOncePerRun) {
  Make<ESAutoPlaced>("Placed");
  corvane::ESystems::RegisterSystemsAutomatically();
  EXPECT_EQ(log().Lines(LogLevel::Info), (std::vector<std::string>{"System systest::ESAutoPlaced is already registered."}));
  ASSERT_TRUE(container().CheckIfSystemCataloged<ESAuto>());
  EXPECT_NE(container().gameObject().GetComponent<ESAuto>(), nullptr);
  EXPECT_EQ(container().gameObject().GetComponent<ESAutoPlaced>(), nullptr);
  // A second call adds neither another ESAuto nor another "already registered" line, so the log
  // still holds one entry.
  corvane::ESystems::RegisterSystemsAutomatically();
  EXPECT_EQ(container().gameObject().GetComponents<ESAuto>().size(), 1u);
  EXPECT_EQ(log().Lines().size(), 1u);
}

}  // namespace systest
