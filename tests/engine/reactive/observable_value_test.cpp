/*
 * Checks how an observable value delivers to its subscribers: the current value at once on
 * Subscribe, then a call for each change, in subscription order. Most tests record what is heard
 * in a vector, and several let a callback re-enter the value in mid-delivery by subscribing,
 * unsubscribing, assigning or destroying it. The recorded sequence then shows which calls were
 * made and which were skipped. The recording storage is declared before the Disposable handles, so
 * subscriptions end before the storage their callbacks write to.
 */
#include "engine/reactive/observable_value.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class ObservableValueTest : public EngineTest {};

TEST_F(ObservableValueTest, NewSubscriberReceivesTheCurrentValueAtOnce) {
  ObservableValue<int> value(3);
  std::vector<int> heard;
  Disposable d = value.Subscribe([&](int v) { heard.push_back(v); });
  EXPECT_EQ(heard, (std::vector<int>{3}));
}

TEST_F(ObservableValueTest, NotifiesOnlyOnChange) {
  ObservableValue<std::string> value("a");
  std::vector<std::string> heard;
  Disposable d = value.Subscribe([&](const std::string& v) { heard.push_back(v); });
  // SetValue returns whether the stored value changed; an equal value returns false and calls
  // nobody.
  EXPECT_FALSE(value.SetValue("a"));
  EXPECT_TRUE(value.SetValue("b"));
  // Assignment makes the same comparison, so "b" over "b" adds no second entry.
  value = "b";
  value = "c";
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(value.Value(), "c");
}

TEST_F(ObservableValueTest, SubscribersAreToldInSubscriptionOrderAfterTheValueIsStored) {
  ObservableValue<int> value;
  std::vector<std::string> calls;
  // An entry holds the delivered value and then the value read back: "a77" proves 7 was stored
  // before the call, where a late store would give "a70".
  Disposable a = value.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v) + std::to_string(value.Value())); });
  Disposable b = value.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v) + std::to_string(value.Value())); });
  // Drops the "a00" and "b00" recorded by the two Subscribe calls.
  calls.clear();
  value = 7;
  EXPECT_EQ(calls, (std::vector<std::string>{"a77", "b77"}));
}

TEST_F(ObservableValueTest, UnsubscribeDuringNotification) {
  ObservableValue<int> value;
  std::vector<std::string> calls;
  // Declared before a's callback so that it can be captured; it is still empty when Subscribe
  // calls a with 0, and the test for 1 leaves it alone until then.
  Disposable b;
  Disposable a = value.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    if (v == 1) b.Dispose();
  });
  b = value.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  value = 1;
  value = 2;
  // "b1" is missing: b was subscribed when the delivery of 1 began, yet its turn is skipped once
  // it is disposed.
  EXPECT_EQ(calls, (std::vector<std::string>{"a0", "b0", "a1", "a2"}));
}

TEST_F(ObservableValueTest, SubscribeDuringNotificationGetsCurrentValueButNotTheDeliveryInProgress) {
  ObservableValue<int> value;
  std::vector<int> late;
  Disposable inner;
  Disposable outer = value.Subscribe([&](int v) {
    if (v == 1) inner = value.Subscribe([&](int x) { late.push_back(x); });
  });
  value = 1;
  EXPECT_EQ(late, (std::vector<int>{1})) << "only its own initial value";
  value = 2;
  EXPECT_EQ(late, (std::vector<int>{1, 2}));
}

TEST_F(ObservableValueTest, ValueSetDuringNotificationLeavesNobodyWithAnOlderValue) {
  // a turns 1 into 2 while 1 is being delivered; b must not hear 1 after 2.
  ObservableValue<int> value;
  std::vector<std::string> calls;
  Disposable a = value.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    // The nested assignment delivers 2 to both a and b before it returns, so the outer delivery of
    // 1 has to end without reaching b.
    if (v == 1) value = 2;
  });
  Disposable b = value.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  calls.clear();
  value = 1;
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b2"}));
  EXPECT_EQ(value.Value(), 2);
}

TEST_F(ObservableValueTest, SubscriberAddedDuringANotificationHearsAChangeMadeLaterInIt) {
  // a subscribes `late` while 1 is delivered; b then turns 1 into 2: late must not stay on 1. A subscriber
  // added during that nested change (on 2) already had 2 from Subscribe: it does not hear it twice.
  ObservableValue<int> value;
  std::vector<int> late, later;
  Disposable lateSub, laterSub;
  Disposable a = value.Subscribe([&](int v) {
    if (v == 1) lateSub = value.Subscribe([&](int x) { late.push_back(x); });
    if (v == 2 && laterSub.IsEmpty()) laterSub = value.Subscribe([&](int x) { later.push_back(x); });
  });
  Disposable b = value.Subscribe([&](int v) {
    if (v == 1) value = 2;
  });
  value = 1;
  EXPECT_EQ(value.Value(), 2);
  EXPECT_EQ(late, (std::vector<int>{1, 2}));
  EXPECT_EQ(later, (std::vector<int>{2}));
  value = 3;
  EXPECT_EQ(late, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(later, (std::vector<int>{2, 3}));
}

TEST_F(ObservableValueTest, ValueDestroyedByItsOwnSubscriberStopsTheDelivery) {
  auto value = std::make_unique<ObservableValue<int>>(0);
  std::vector<std::string> calls;
  Disposable a = value->Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    // Destroys the value while its own SetValue is still running: the delivery may neither touch
    // it again nor go on to b, so no "b1" appears. Both handles are then disposed after the value
    // has gone.
    if (v == 1) value.reset();
  });
  Disposable b = value->Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  value->SetValue(1);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"a0", "b0", "a1"}));
}

TEST_F(ObservableValueTest, ReadOnlyViewWatchesTheSameValue) {
  ObservableValue<bool> flag(false);
  const ReadOnlyObservableValue<bool>& view = flag.AsReadOnly();
  std::vector<bool> heard;
  Disposable d = view.Subscribe([&](bool v) { heard.push_back(v); });
  flag = true;
  EXPECT_TRUE(view.Value());
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(ObservableValueTest, ForceNotifyRepeatsTheCurrentValue) {
  ObservableValue<int> value(4);
  int calls = 0;
  Disposable d = value.Subscribe([&](int) { ++calls; });
  value.ForceNotify();
  // One call came from Subscribe and one from ForceNotify, though the value stayed 4.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace engine
