/*
 * Exercises starting game operations by their type. Operations spawned on the same scene object as
 * an Operations component become known to it, and Operations::Run then finds one by class and
 * returns its task. The small operations here write to a shared static journal, so a test compares
 * the journal and the captured log to see how far a run got. The tests also cover the failing
 * paths: an unknown type, a throwing operation, a wrong argument, a duplicate type and an
 * operation whose object was destroyed.
 */
#include "framework/core/operations/operations.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/delay.hpp"
#include "engine/core/engine.hpp"
#include "framework/core/operations/operation_base.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace optest {

using corvane::OperationBase;
using corvane::Operations;
using engine::Task;

// Static, so the lines outlive a test. The fixture constructor empties them, and a test that
// starts several runs clears them in between.
struct Journal {
  static inline std::vector<std::string> lines;
};

// Writes one line before and one after a half-second delay, which lets a test tell a started run
// from a finished one.
class OpenDoor final : public OperationBase<> {
  ENGINE_OBJECT(OpenDoor, corvane::OperationBase<>)

 public:
  Task<> Run() override {
    Journal::lines.push_back("door opening");
    co_await engine::Delay(0.5);
    Journal::lines.push_back("door open");
  }
};

class Explode final : public OperationBase<> {
  ENGINE_OBJECT(Explode, corvane::OperationBase<>)

 public:
  // Without a co_await this is a plain function, so the exception leaves the call itself and no
  // task is returned. The test still expects a faulted task from Operations::Run.
  Task<> Run() override { throw std::runtime_error("level file missing"); }
};

// Never placed on the operations object.
class Unplaced final : public OperationBase<> {
  // Run is not overridden, because the lookup is expected to fail before any operation could
  // start.
  ENGINE_OBJECT(Unplaced, corvane::OperationBase<>)
};

struct Greeting {
  std::string who;
};

class Greet final : public OperationBase<Greeting> {
  ENGINE_OBJECT(Greet, corvane::OperationBase<Greeting>)

 public:
  using OperationBase<Greeting>::Run;
  // The using-declaration above keeps the inherited overloads of Run visible. This override would
  // hide them otherwise, and the call with a std::any further down would not compile.
  Task<> Run(Greeting args) override {
    Journal::lines.push_back("hello " + args.who);
    return Task<>::Completed();
  }
};

class OperationsTest : public corvane::testing::CorvaneTest {
 protected:
  OperationsTest() { Journal::lines.clear(); }
};

TEST_F(OperationsTest, RunFindsTheRegisteredOperationByTypeAndCompletesWithIt) {
  Spawn<OpenDoor, Greet, Operations>("Operations");
  // Three components were spawned, but the Operations component itself does not count.
  EXPECT_EQ(Operations::RegisteredCount(), 2u);
  Task<> run = Operations::Run<OpenDoor>();
  // The operation runs up to its first co_await inside the call, so the first line is there before
  // any frame has passed.
  EXPECT_EQ(Journal::lines, std::vector<std::string>{"door opening"});
  EXPECT_FALSE(run.IsCompleted());
  // 0.6 seconds is just past the 0.5 second delay.
  engine().RunFor(0.6);
  ASSERT_TRUE(run.IsCompleted());
  EXPECT_TRUE(run.IsCompletedSuccessfully());
  EXPECT_EQ(Journal::lines, (std::vector<std::string>{"door opening", "door open"}));
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(OperationsTest, AnUnregisteredOperationIsLoggedWithItsFullNameAndCompletesAtOnce) {
  Spawn<OpenDoor, Operations>("Operations");
  Spawn<Unplaced>("Elsewhere");  // not on the operations object: never registered
  Task<> run = Operations::Run<Unplaced>();
  ASSERT_TRUE(run.IsCompleted());
  // An unknown operation does not fault the task: an awaiting caller carries on, and the error
  // line is the sole sign.
  EXPECT_TRUE(run.IsCompletedSuccessfully());
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            std::vector<std::string>{"[Operations]: optest::Unplaced operation is not registered"});
}

TEST_F(OperationsTest, AnOperationsErrorReachesTheAwaitingCaller) {
  Spawn<Explode, Operations>("Operations");
  Task<> run = Operations::Run<Explode>();
  ASSERT_TRUE(run.IsFaulted());
  // Reading the result rethrows the stored exception with its type.
  EXPECT_THROW(run.Result(), std::runtime_error);
}

TEST_F(OperationsTest, AnOperationWithAnArgumentTypeRunsOnlyWithAnArgumentOfThatType) {
  engine::SceneObject& o = Spawn<Greet, Operations>("Operations");
  // Calls the component directly instead of through Operations, so the test can choose what the
  // std::any holds.
  Greet& greet = *o.GetComponent<Greet>();
  struct Case {
    const char* why;
    std::any args;
    bool runs;
  };
  std::vector<Case> cases;
  cases.push_back({"its argument type", Greeting{"spider"}, true});
  cases.push_back({"no argument", std::any(), false});
  // The text matches the accepted greeting, but the type held in the std::any decides, and a
  // string is not converted to a Greeting.
  cases.push_back({"another type", std::string("spider"), false});
  for (Case& c : cases) {
    Journal::lines.clear();
    log().Clear();
    Task<> run = greet.Run(c.args);
    // A refused argument also ends in success; the journal and the log tell the cases apart.
    EXPECT_TRUE(run.IsCompletedSuccessfully()) << c.why;
    if (c.runs) {
      EXPECT_EQ(Journal::lines, std::vector<std::string>{"hello spider"}) << c.why;
      EXPECT_TRUE(log().Lines().empty()) << c.why;
    } else {
      EXPECT_TRUE(Journal::lines.empty()) << c.why;
      EXPECT_EQ(log().Lines(engine::LogLevel::Error),
                std::vector<std::string>{"[Operations]: operation optest::Greet called with incorrect arguments"})
          << c.why;
    }
  }
  log().Clear();
  Journal::lines.clear();
  Task<> plain = Operations::Run<Greet>();  // Run() passes no argument
  EXPECT_TRUE(plain.IsCompletedSuccessfully());
  EXPECT_TRUE(Journal::lines.empty());
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            std::vector<std::string>{"[Operations]: operation optest::Greet called with incorrect arguments"});
}

TEST_F(OperationsTest, ASecondLiveOperationOfARegisteredTypeIsRefusedFromTheCreationCallback) {
  Spawn<OpenDoor, Operations>("Operations");
  engine::SceneObject& second = Spawn<OpenDoor, Operations>("More operations");
  // The refusal is an exception thrown in the creation callback, which ends up as a log line
  // instead of leaving Spawn.
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            std::vector<std::string>{"Exception in corvane::Operations.OnCreate: [Operations]: an operation of type "
                                     "optest::OpenDoor is registered already"});
  EXPECT_EQ(Operations::RegisteredCount(), 1u);
  EXPECT_NE(Operations::Find(OpenDoor::StaticType()), second.GetComponent<OpenDoor>());
}

TEST_F(OperationsTest, TheRegistryOutlivesItsObjectAndADestroyedEntryIsReplacedByTheNextRegistration) {
  engine::SceneObject& first = Spawn<OpenDoor, Operations>("Operations");
  engine::Engine::Destroy(first);
  Frames(1);
  Task<> gone = Operations::Run<OpenDoor>();
  // The entry of the destroyed operation must behave like a missing one, with the same message as
  // for a type that was never registered.
  EXPECT_TRUE(gone.IsCompletedSuccessfully());
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            std::vector<std::string>{"[Operations]: optest::OpenDoor operation is not registered"});
  log().Clear();
  engine::SceneObject& reloaded = Spawn<OpenDoor, Operations>("Operations");
  // An empty log shows that the dead entry was not taken for a live duplicate, which would have
  // been refused.
  EXPECT_TRUE(log().Lines().empty());
  EXPECT_EQ(Operations::Find(OpenDoor::StaticType()), reloaded.GetComponent<OpenDoor>());
}

}  // namespace optest
