/*
 * Checks the ownership rules of a bag of disposables: entries end in the order added on Clear, on
 * Dispose or when the bag is destroyed, and moving a bag moves the duty to end them. Clear leaves
 * the bag usable, while Dispose is final. Actions that count or record their runs make each
 * disposal visible. The later tests re-enter the bag from such an action, by adding to it,
 * clearing it or destroying it.
 */
#include "engine/reactive/subscription_bag.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/reactive/command_stream.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class SubscriptionBagTest : public EngineTest {};

TEST_F(SubscriptionBagTest, ClearEndsEverythingInOrderAndTheBagRefills) {
  SubscriptionBag bag;
  std::vector<int> order;
  // The index is captured by value because the action runs long after its loop iteration has
  // ended.
  for (int i = 0; i < 3; ++i) bag.Add(Disposable::FromAction([&order, i] { order.push_back(i); }));
  EXPECT_EQ(bag.Count(), 3u);
  bag.Clear();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(bag.Count(), 0u);

  CommandStream<> stream;
  int calls = 0;
  stream.Subscribe([&] { ++calls; }).AddTo(bag);
  stream.Execute();
  bag.Clear();
  stream.Execute();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bag.IsDisposed());
}

TEST_F(SubscriptionBagTest, DisposedBagDisposesWhatIsAddedLater) {
  SubscriptionBag bag;
  bag.Dispose();
  int disposed = 0;
  // A disposed bag runs the action inside Add and keeps nothing, so the count stays 0.
  bag.Add(Disposable::FromAction([&] { ++disposed; }));
  EXPECT_EQ(disposed, 1);
  EXPECT_TRUE(bag.IsDisposed());
  EXPECT_EQ(bag.Count(), 0u);
}

TEST_F(SubscriptionBagTest, DestructionDisposes) {
  int disposed = 0;
  {
    SubscriptionBag bag;
    bag += Disposable::FromAction([&] { ++disposed; });
  }
  EXPECT_EQ(disposed, 1);
}

TEST_F(SubscriptionBagTest, MovingHandsTheDisposablesOver) {
  std::vector<int> disposed;
  SubscriptionBag a;
  a.Add(Disposable::FromAction([&] { disposed.push_back(1); }));
  SubscriptionBag b = std::move(a);
  // The entry now belongs to b, so clearing the moved-from bag must not run it.
  a.Clear();
  EXPECT_TRUE(disposed.empty());
  SubscriptionBag c;
  c.Add(Disposable::FromAction([&] { disposed.push_back(2); }));
  c = std::move(b);  // c's own entry goes first
  EXPECT_EQ(disposed, (std::vector<int>{2}));
  // Entry 1 has travelled from a through b to c and runs only here, after c's former entry 2.
  c.Clear();
  EXPECT_EQ(disposed, (std::vector<int>{2, 1}));
}

TEST_F(SubscriptionBagTest, AddingDuringClearKeepsTheNewEntry) {
  SubscriptionBag bag;
  int second = 0;
  // The outer action calls Add while Clear is running. The new entry must neither run in that
  // Clear nor be lost with the old ones; the second Clear runs it.
  bag.Add(Disposable::FromAction([&] { bag.Add(Disposable::FromAction([&] { ++second; })); }));
  bag.Clear();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(bag.Count(), 1u);
  bag.Clear();
  EXPECT_EQ(second, 1);
}

// A component's bag holding one subscription is the common case; its disposal may end the component,
// and with it the bag, while Clear still runs.
TEST_F(SubscriptionBagTest, DisposalsMayEndTheBagThatIsBeingCleared) {
  for (int entries : {1, 3}) {
    auto bag = std::make_unique<SubscriptionBag>();
    int ran = 0;
    // Adds nothing when entries is 1. With 3, two plain counters run before the last action
    // destroys the bag, so ran reaches 3.
    for (int i = 1; i < entries; ++i) bag->Add(Disposable::FromAction([&] { ++ran; }));
    bag->Add(Disposable::FromAction([&] {
      ++ran;
      bag.reset();
    }));
    // The action sets the owning pointer to null during Clear, so the call goes through a plain
    // pointer, which must not be used afterwards.
    SubscriptionBag* raw = bag.get();
    raw->Clear();
    EXPECT_EQ(ran, entries);
    EXPECT_EQ(bag, nullptr);
  }
}

TEST_F(SubscriptionBagTest, ActionRunsOnceEvenWhenDisposedTwice) {
  int runs = 0;
  Disposable d = Disposable::FromAction([&] { ++runs; });
  d.Dispose();
  d.Dispose();
  Disposable moved = Disposable::FromAction([&] { ++runs; });
  Disposable target = std::move(moved);
  moved.Dispose();  // moved-from: empty
  EXPECT_EQ(runs, 1);
  target = Disposable();  // assignment disposes what it held
  EXPECT_EQ(runs, 2);
}

TEST_F(SubscriptionBagTest, ClearingTheBagFromInsideANotification) {
  // A subscriber that ends every subscription of its bag, itself included, while being notified.
  CommandStream<int> stream;
  SubscriptionBag bag;
  std::vector<std::string> calls;
  stream.Subscribe([&](int) {
    calls.push_back("a");
    bag.Clear();
  }).AddTo(bag);
  stream.Subscribe([&](int) { calls.push_back("b"); }).AddTo(bag);
  // Only a is called: it empties the bag before b's turn, and the second Execute finds no
  // subscribers.
  stream.Execute(1);
  stream.Execute(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_EQ(stream.SubscriberCount(), 0u);
}

}  // namespace
}  // namespace engine
