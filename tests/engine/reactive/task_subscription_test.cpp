/*
 * Checks callbacks tied to the end of a task: they run inside the call that completes it, or at
 * once if it has already ended. The returned Disposable can go into a bag, and clearing the bag
 * first prevents the callback. The last test covers awaiting the end of a task without taking on
 * its outcome.
 */
#include "engine/reactive/task_subscription.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class TaskSubscriptionTest : public EngineTest {};

TEST_F(TaskSubscriptionTest, RunsWhenTheTaskEndsInsideTheCompletingCall) {
  TaskCompletionSource<int> source;
  std::vector<std::string> trace;
  SubscriptionBag bag;
  OnTaskCompleted(source.GetTask(), [&](const Task<int>& t) {
    trace.push_back("completed " + std::to_string(t.Result()));
  }).AddTo(bag);
  trace.push_back("set");
  source.SetResult(4);
  trace.push_back("returned");
  EXPECT_EQ(trace, (std::vector<std::string>{"set", "completed 4", "returned"}));
}

TEST_F(TaskSubscriptionTest, AlreadyEndedTaskRunsAtOnce) {
  int calls = 0;
  Disposable d = OnTaskCompleted(Task<>::Completed(), [&](const Task<>&) { ++calls; });
  EXPECT_EQ(calls, 1);
  // Nothing is left to wait for, so the handle comes back empty.
  EXPECT_TRUE(d.IsEmpty());
}

TEST_F(TaskSubscriptionTest, DisposedWatcherIsNotCalledAndDoesNotSwallowTheFailure) {
  // The shape of a registration cancelled by disabling: the bag is cleared before the task ends.
  TaskCompletionSource<> source;
  int calls = 0;
  SubscriptionBag bag;
  OnTaskCompleted(source.GetTask(), [&](const Task<>&) { ++calls; }).AddTo(bag);
  bag.Clear();
  // The watcher was removed before this failure, so the error must still reach the log as
  // unhandled.
  source.SetException(std::make_exception_ptr(std::runtime_error("init failed")));
  EXPECT_EQ(calls, 0);
  { TaskCompletionSource<> drop = std::move(source); }
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{"Unhandled exception in task: init failed"}));
}

TEST_F(TaskSubscriptionTest, FinishedWaitsWithoutThrowing) {
  TaskCompletionSource<int> source;
  Task<int> task = source.GetTask();
  bool resumed = false;
  // The lambda is kept in a named variable because the coroutine uses its captures after resuming.
  auto body = [&]() -> Task<> {
    // Cancelling task resumes this await without an exception, so t succeeds while task itself
    // stays cancelled.
    co_await task.Finished();
    resumed = true;
  };
  Task<> t = body();
  source.SetCanceled();
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(t.IsCompletedSuccessfully());
  EXPECT_TRUE(task.IsCanceled());
}

}  // namespace
}  // namespace engine
