/*
 * Fixes the delivery rules of CommandStream, above all when subscribers come and go during
 * Execute. Execute calls the subscribers directly, in subscription order, and stores nothing for
 * later ones. Subscribe returns a Disposable, and disposing or destroying it ends the
 * subscription. A disposal counts at once, even in the middle of a delivery, while an addition
 * joins from the next value. The tests record calls in captured locals and compare the exact
 * order.
 */
#include "engine/reactive/command_stream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reactive/subscription_bag.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class CommandStreamTest : public EngineTest {};

TEST_F(CommandStreamTest, ExecuteCallsSubscribersInSubscriptionOrder) {
  CommandStream<int> stream;
  std::vector<std::string> calls;
  Disposable a = stream.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
  Disposable b = stream.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  Disposable c = stream.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
  stream.Execute(1);
  stream.Execute(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2", "c2"}));
}

TEST_F(CommandStreamTest, NothingIsStoredForLateSubscribers) {
  CommandStream<> stream;
  stream.Execute();
  int calls = 0;
  Disposable d = stream.Subscribe([&] { ++calls; });
  EXPECT_EQ(calls, 0);
  stream.Execute();
  EXPECT_EQ(calls, 1);
}

TEST_F(CommandStreamTest, DisposeAndDestructionEndTheSubscription) {
  CommandStream<int> stream;
  int a = 0, b = 0;
  Disposable da = stream.Subscribe([&](int) { ++a; });
  {
    // Lives only for this block, so its destructor ends the subscription and `b` stays at 1 after
    // the second Execute.
    Disposable db = stream.Subscribe([&](int) { ++b; });
    stream.Execute(0);
  }
  da.Dispose();
  da.Dispose();  // idempotent
  stream.Execute(0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(stream.SubscriberCount(), 0u);
}

TEST_F(CommandStreamTest, DisposingInsideANotificationStopsLaterCalls) {
  // b disposes c while the value is being delivered: c is not called, not even for this value.
  CommandStream<int> stream;
  std::vector<std::string> calls;
  // Declared before `b` because that lambda captures it, but filled afterwards, so that its
  // subscriber comes last in the order and is still waiting when `b` disposes it.
  Disposable c;
  Disposable a = stream.Subscribe([&](int) { calls.push_back("a"); });
  Disposable b = stream.Subscribe([&](int) {
    calls.push_back("b");
    c.Dispose();
  });
  c = stream.Subscribe([&](int) { calls.push_back("c"); });
  stream.Execute(1);
  stream.Execute(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "b"}));
}

TEST_F(CommandStreamTest, SubscriberMayDisposeItselfWhileRunning) {
  CommandStream<int> stream;
  auto owned = std::make_shared<int>(0);  // captured: must survive until the call returns
  Disposable self;
  int after = 0;
  // The lambda sees `self` by reference; the handle is assigned when Subscribe returns, before any
  // Execute can call the lambda.
  self = stream.Subscribe([&, owned](int v) {
    self.Dispose();
    *owned += v;  // the callable is still alive here
    after = *owned;
  });
  stream.Execute(5);
  stream.Execute(5);
  // A second delivery would have made this 10.
  EXPECT_EQ(after, 5);
}

TEST_F(CommandStreamTest, SubscriberAddedDuringANotificationHearsOnlyLaterValues) {
  CommandStream<int> stream;
  std::vector<int> late;
  Disposable inner;
  Disposable outer = stream.Subscribe([&](int v) {
    // The guard keeps this to one inner subscription; without it, every value would replace the
    // handle with a new subscriber that had not yet heard anything.
    if (inner.IsEmpty()) inner = stream.Subscribe([&](int x) { late.push_back(x); });
    (void)v;
  });
  stream.Execute(1);
  EXPECT_TRUE(late.empty());
  stream.Execute(2);
  EXPECT_EQ(late, (std::vector<int>{2}));
}

TEST_F(CommandStreamTest, NestedExecuteDeliversToEveryoneInOrder) {
  CommandStream<int> stream;
  std::vector<std::string> calls;
  Disposable a = stream.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    // The nested call walks the whole list before the outer one goes on, so `b` hears 2 before it
    // hears 1.
    if (v == 1) stream.Execute(2);
  });
  Disposable b = stream.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  stream.Execute(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
}

TEST_F(CommandStreamTest, DisposableOutlivingTheStreamIsHarmless) {
  Disposable d;
  {
    CommandStream<int> stream;
    d = stream.Subscribe([](int) {});
  }
  // The stream is already gone, so disposing has nothing to unsubscribe from and only empties the
  // handle.
  d.Dispose();
  EXPECT_TRUE(d.IsEmpty());
}

TEST_F(CommandStreamTest, StreamDestroyedByItsOwnSubscriberCallsNobodyElse) {
  auto stream = std::make_unique<CommandStream<>>();
  int later = 0;
  // Destroys the stream while its own Execute is still on the call stack; the walk has to notice
  // this and stop without going on to the next subscriber.
  Disposable a = stream->Subscribe([&] { stream.reset(); });
  Disposable b = stream->Subscribe([&] { ++later; });
  stream->Execute();
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(later, 0);
}

TEST_F(CommandStreamTest, ThrowingSubscriberLeavesTheStreamUsable) {
  CommandStream<int> stream;
  int calls = 0;
  Disposable bad = stream.Subscribe([&](int v) {
    if (v == 1) throw std::runtime_error("bad subscriber");
  });
  Disposable good = stream.Subscribe([&](int) { ++calls; });
  // The exception leaves Execute and cuts the delivery short: `good` never hears 1, so its single
  // call below comes from value 2.
  EXPECT_THROW(stream.Execute(1), std::runtime_error);
  bad.Dispose();  // not deferred forever: the stream is no longer "notifying"
  stream.Execute(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(stream.SubscriberCount(), 1u);
}

// Once a subscriber adds or disposes one, the rest of that walk goes by each slot's own state: the
// later subscribers still hear the value, a disposed one does not, a new one only from the next value.
TEST_F(CommandStreamTest, AChangeMidWalkStillReachesTheRemainingSubscribers) {
  CommandStream<int> stream;
  std::vector<std::string> calls;
  Disposable added, d;
  Disposable a = stream.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    if (added.IsEmpty()) added = stream.Subscribe([&](int x) { calls.push_back("x" + std::to_string(x)); });
  });
  Disposable b = stream.Subscribe([&](int v) {
    calls.push_back("b" + std::to_string(v));
    d.Dispose();
  });
  Disposable c = stream.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
  d = stream.Subscribe([&](int v) { calls.push_back("d" + std::to_string(v)); });
  // During this value `a` adds x and `b` disposes `d`, yet `c` is still called. x first hears 2,
  // and `d` hears nothing at all.
  stream.Execute(1);
  stream.Execute(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2", "c2", "x2"}));
  // The four are `a`, `b`, `c` and the added x.
  EXPECT_EQ(stream.SubscriberCount(), 4u);
}

TEST_F(CommandStreamTest, ThrowAfterAChangeMidWalkLeavesTheStreamSettled) {
  // The throw comes from the part of the walk that runs after the change: the addition still joins.
  CommandStream<int> stream;
  std::vector<std::string> calls;
  Disposable added;
  Disposable a = stream.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    if (added.IsEmpty()) added = stream.Subscribe([&](int x) { calls.push_back("x" + std::to_string(x)); });
  });
  Disposable bad = stream.Subscribe([&](int v) {
    if (v == 1) throw std::runtime_error("bad subscriber");
    calls.push_back("bad" + std::to_string(v));
  });
  // By the time `bad` throws, `a` has already subscribed x; the addition must survive the
  // exception, as "x2" shows below.
  EXPECT_THROW(stream.Execute(1), std::runtime_error);
  bad.Dispose();  // erased at once: no notification is left running
  stream.Execute(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "x2"}));
  EXPECT_EQ(stream.SubscriberCount(), 2u);
}

TEST_F(CommandStreamTest, SelfResubscribingSubscriberHearsEachValueOnce) {
  CommandStream<int> stream;
  std::vector<int> heard;
  Disposable self;
  // Held in a named std::function so that the handler can subscribe itself again from inside its
  // own call.
  std::function<void(int)> handler = [&](int v) {
    heard.push_back(v);
    self.Dispose();
    // Counts as an addition during the walk, so it waits for the next value; if it joined the
    // current one, the handler would be called again and again for the same value.
    self = stream.Subscribe(handler);
  };
  self = stream.Subscribe(handler);
  for (int i = 0; i < 4; ++i) stream.Execute(i);
  EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(stream.SubscriberCount(), 1u);
}

}  // namespace
}  // namespace engine
