/*
 * Tests the operators that derive one observable from another by filtering, taking the first
 * value, skipping or delaying, and then the change notifications of ObservableList. An
 * ObservableValue hands its current value to a new subscriber inside Subscribe, whereas a
 * CommandStream has nothing to hand over, so First and the skipping operators are tried on both.
 * The delay tests advance time with the fixture's Frames, and the handle returned by Subscribe
 * controls the whole chain.
 */
#include "engine/reactive/observable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_list.hpp"
#include "engine/reactive/observable_value.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class ObservableTest : public EngineTest {};

TEST_F(ObservableTest, WhereFiltersValues) {
  CommandStream<int> stream;
  std::vector<int> heard;
  Disposable d = stream.Where([](int v) { return v % 2 == 0; }).Subscribe([&](int v) { heard.push_back(v); });
  for (int i = 0; i < 6; ++i) stream.Execute(i);
  EXPECT_EQ(heard, (std::vector<int>{0, 2, 4}));
}

TEST_F(ObservableTest, FirstTakesOneValueAndEndsItsSubscription) {
  CommandStream<int> stream;
  std::vector<int> heard;
  // 0 and 1 fail the filter, 2 passes and ends the subscription at the source, so 3 and 4 reach
  // nobody.
  Disposable d = stream.Where([](int v) { return v > 1; }).First().Subscribe([&](int v) { heard.push_back(v); });
  for (int i = 0; i < 5; ++i) stream.Execute(i);
  EXPECT_EQ(heard, (std::vector<int>{2}));
  EXPECT_EQ(stream.SubscriberCount(), 0u) << "ended by itself, before the handle is disposed";
}

TEST_F(ObservableTest, FirstOfAnObservableValueMayCompleteInsideSubscribe) {
  ObservableValue<int> value(5);
  std::vector<int> heard;
  // The current value 5 arrives before Subscribe has returned, so First finishes before the caller
  // has a handle; the later 6 must find no subscriber.
  Disposable d = value.First().Subscribe([&](int v) { heard.push_back(v); });
  value = 6;
  EXPECT_EQ(heard, (std::vector<int>{5}));
  EXPECT_EQ(value.SubscriberCount(), 0u);
}

TEST_F(ObservableTest, FirstMatchingValueOfAnObservableValue) {
  // The shape of a lookup: wait for the first value that passes a test, the current one included.
  ObservableValue<std::string> registered;
  std::vector<std::string> heard;
  // The filter has to come before First: the other way round, a first value that failed the test
  // would use up the single delivery and end the wait.
  Disposable d = registered.Where([](const std::string& s) { return s.starts_with("M"); })
                     .First()
                     .Subscribe([&](const std::string& s) { heard.push_back(s); });
  registered = "Other";
  registered = "MGame";
  registered = "MWorld";
  EXPECT_EQ(heard, (std::vector<std::string>{"MGame"}));
}

TEST_F(ObservableTest, DisposingFirstBeforeAnyValue) {
  CommandStream<> stream;
  int calls = 0;
  Disposable d = stream.First().Subscribe([&] { ++calls; });
  d.Dispose();
  stream.Execute();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(stream.SubscriberCount(), 0u);
}

TEST_F(ObservableTest, SkipCurrentHearsOnlyChanges) {
  ObservableValue<int> value(1);
  std::vector<int> heard;
  Disposable d = value.SkipCurrent().Subscribe([&](int v) { heard.push_back(v); });
  // Assigning an equal value notifies nobody. The 1 delivered on subscribing is the one skipped,
  // which leaves only 2.
  value = 1;
  value = 2;
  EXPECT_EQ(heard, (std::vector<int>{2}));
  CommandStream<> stream;
  int calls = 0;
  Disposable s = stream.Skip(2).Subscribe([&] { ++calls; });
  for (int i = 0; i < 5; ++i) stream.Execute();
  // Five values less the two skipped.
  EXPECT_EQ(calls, 3);
}

TEST_F(ObservableTest, DelayDeliversAfterScaledSeconds) {
  CommandStream<int> stream;
  std::vector<std::string> heard;
  Disposable d = stream.Delay(0.5).Subscribe(
      [&](int v) { heard.push_back(std::to_string(v) + "@" + std::to_string(Time::frameCount())); });
  stream.Execute(1);
  Frames(10);
  stream.Execute(2);
  EXPECT_TRUE(heard.empty());
  // Brings the count to frame 30. The expected results put 0.5 s at 30 frames, so value 1, sent at
  // frame 0, arrives at 30, and value 2, sent at frame 10, arrives at 40.
  Frames(20);
  EXPECT_EQ(heard, (std::vector<std::string>{"1@30"}));
  Frames(10);
  EXPECT_EQ(heard, (std::vector<std::string>{"1@30", "2@40"}));
}

TEST_F(ObservableTest, DisposingADelayedSubscriptionDropsValuesOnTheirWay) {
  CommandStream<> stream;
  int calls = 0;
  Disposable d = stream.Delay(0.1).Subscribe([&] { ++calls; });
  stream.Execute();
  // The value has been sent but is not yet due; disposing the handle must cancel it as well as
  // stop later ones.
  d.Dispose();
  Frames(20);
  EXPECT_EQ(calls, 0);
}

TEST_F(ObservableTest, DelayFrameDeliversOnTheNextFrame) {
  CommandStream<int> stream;
  std::vector<int> frames;
  Disposable d = stream.DelayFrame().Subscribe([&](int) { frames.push_back(Time::frameCount()); });
  Frames(2);
  stream.Execute(0);
  stream.Execute(0);
  Frames(1);
  // Both values were sent in frame 2 and arrive separately in frame 3, without being merged into
  // one.
  EXPECT_EQ(frames, (std::vector<int>{3, 3}));
}

TEST_F(ObservableTest, ListNotifiesAdditionsAndRemovalsAfterTheChange) {
  ObservableList<std::string> list;
  std::vector<std::string> events;
  Disposable a = list.ObserveAdd().Subscribe([&](const ListChange<std::string>& c) {
    // The text reads value, index, then the count at the time of the call, which shows that the
    // list has already changed when subscribers hear of it.
    events.push_back("+" + c.value + std::to_string(c.index) + "/" + std::to_string(list.Count()));
  });
  Disposable r = list.ObserveRemove().Subscribe([&](const ListChange<std::string>& c) {
    events.push_back("-" + c.value + std::to_string(c.index) + "/" + std::to_string(list.Count()));
  });
  list.Add("a");
  list.Add("b");
  list.Insert(0, "c");
  EXPECT_TRUE(list.Remove("a"));
  EXPECT_FALSE(list.Remove("zz"));
  list.Clear();
  // After the insert the list is c, a, b, so "a" leaves from index 1. Clear empties the list first
  // and then reports each element with its old index, hence a count of 0 for both. The failed
  // removal of "zz" reports nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"+a0/1", "+b1/2", "+c0/3", "-a1/2", "-c0/0", "-b1/0"}));
}

TEST_F(ObservableTest, ListIndexErrorsAreOutOfRange) {
  ObservableList<int> list;
  list.Add(1);
  EXPECT_THROW((void)list[1], std::out_of_range);
  EXPECT_THROW(list.RemoveAt(1), std::out_of_range);
  EXPECT_THROW(list.Insert(2, 0), std::out_of_range);
  // An index equal to the count is allowed for Insert and appends; only 2, one past that, was
  // refused above.
  list.Insert(1, 2);
  EXPECT_EQ(list.Items(), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.IndexOf(2), 1);
  EXPECT_TRUE(list.Contains(1));
}

TEST_F(ObservableTest, ListSubscriberMayChangeTheListWhileTold) {
  // A watcher list that drops an element as soon as it is added: the removal is announced too.
  ObservableList<int> list;
  std::vector<std::string> events;
  Disposable a = list.ObserveAdd().Subscribe([&](const ListChange<int>& c) {
    events.push_back("+" + std::to_string(c.value));
    // Removes the element while its addition is still being announced; the index is still right
    // because nothing else has changed the list since.
    if (c.value < 0) list.RemoveAt(c.index);
  });
  Disposable r = list.ObserveRemove().Subscribe(
      [&](const ListChange<int>& c) { events.push_back("-" + std::to_string(c.value)); });
  list.Add(1);
  list.Add(-1);
  // The first sign is the kind of event and the second belongs to the value, so "--1" is the
  // removal of -1.
  EXPECT_EQ(events, (std::vector<std::string>{"+1", "+-1", "--1"}));
  EXPECT_EQ(list.Items(), (std::vector<int>{1}));
}

}  // namespace
}  // namespace engine
