/*
 * Exercises the coroutine Task type by completing TaskCompletionSource objects by hand, so each
 * test decides when a suspended coroutine goes on. Coroutine bodies write to captured locals or a
 * trace, and the order of those writes shows when they ran. Nothing here advances a frame:
 * resumption happens inside the call that completes the source. Failures and cancellation are
 * followed through awaits, through dropped handles and into the fixture's log. Coroutine lambdas
 * are kept in named variables because their captures live in the closure object, which must
 * outlive a suspended body.
 */
#include "engine/async/task.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/task_completion_source.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class TaskTest : public EngineTest {};

Task<int> Immediate(int v) { co_return v; }

// Both parameters are references, so the coroutine frame holds no copies: source and trace must
// outlive the returned task. "start" is recorded before the first suspension, hence during the
// call itself.
Task<int> AwaitSource(TaskCompletionSource<int>& source, std::vector<std::string>& trace) {
  trace.push_back("start");
  int v = co_await source.GetTask();
  trace.push_back("resumed " + std::to_string(v));
  co_return v * 2;
}

TEST_F(TaskTest, EagerTaskCompletesInsideTheCall) {
  bool ran = false;
  auto body = [&]() -> Task<> {
    ran = true;
    co_return;
  };
  // No completion source or frame is involved, so ran can be true on the next line only if the
  // body ran during this call.
  Task<> t = body();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(t.IsCompletedSuccessfully());
  Task<int> v = Immediate(7);
  EXPECT_EQ(v.Result(), 7);
}

TEST_F(TaskTest, AwaitingACompletedTaskContinuesAtOnce) {
  Task<int> done = Immediate(5);
  int got = 0;
  // done is already complete here, so the await has nothing to wait for and got is set before
  // outer() returns.
  auto outer = [&]() -> Task<> { got = co_await done; };
  Task<> t = outer();
  EXPECT_EQ(got, 5);
  EXPECT_TRUE(t.IsCompletedSuccessfully());
}

TEST_F(TaskTest, CompletionResumesTheAwaiterInsideTheCompletingCall) {
  TaskCompletionSource<int> source;
  std::vector<std::string> trace;
  Task<int> t = AwaitSource(source, trace);
  EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
  EXPECT_FALSE(t.IsCompleted());
  trace.push_back("before set");
  source.SetResult(21);
  trace.push_back("after set");
  // "resumed 21" stands between the two markers, so the continuation ran nested inside SetResult
  // rather than being queued. The coroutine then returned 21 * 2 = 42.
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "before set", "resumed 21", "after set"}));
  EXPECT_EQ(t.Result(), 42);
}

TEST_F(TaskTest, ChainedAwaitersAllResumeInsideOneCompletion) {
  // A waits for B, B waits for the source: completing the source finishes both before SetResult returns.
  TaskCompletionSource<> source;
  std::vector<std::string> trace;
  auto inner = [&]() -> Task<int> {
    co_await source.GetTask();
    trace.push_back("inner");
    co_return 1;
  };
  auto outer = [&]() -> Task<int> {
    // inner() suspends on the source, which suspends this body too. When inner returns 1, that
    // completion resumes this line, and the result becomes 1 + 1 = 2.
    int v = co_await inner();
    trace.push_back("outer");
    co_return v + 1;
  };
  Task<int> t = outer();
  source.SetResult();
  trace.push_back("returned");
  EXPECT_EQ(trace, (std::vector<std::string>{"inner", "outer", "returned"}));
  EXPECT_EQ(t.Result(), 2);
}

TEST_F(TaskTest, SeveralAwaitersResumeInTheOrderTheyStartedWaiting) {
  TaskCompletionSource<int> source;
  Task<int> shared = source.GetTask();
  std::vector<int> order;
  auto waiter = [&](int id) -> Task<> {
    int v = co_await shared;
    order.push_back(id * 100 + v);
  };
  // All three suspend on the same shared task, in the order a, b, c. The entries encode waiter and
  // value: id 1 with result 7 gives 1 * 100 + 7 = 107.
  Task<> a = waiter(1), b = waiter(2), c = waiter(3);
  source.SetResult(7);
  EXPECT_EQ(order, (std::vector<int>{107, 207, 307}));
}

TEST_F(TaskTest, ExceptionTravelsThroughAwait) {
  auto failing = []() -> Task<int> {
    throw std::runtime_error("boom");
    // Never reached, but the co_return keyword makes the lambda a coroutine. Without it the
    // exception would leave the call directly instead of being stored in the task.
    co_return 0;
  };
  std::string caught;
  auto outer = [&]() -> Task<> {
    try {
      co_await failing();
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  };
  Task<> t = outer();
  EXPECT_EQ(caught, "boom");
  // The exception was caught inside outer's body, so outer itself ends normally; the failure
  // belongs to the inner task.
  EXPECT_TRUE(t.IsCompletedSuccessfully());
  Task<int> f = failing();
  EXPECT_TRUE(f.IsFaulted());
  EXPECT_THROW((void)f.Result(), std::runtime_error);
}

TEST_F(TaskTest, ExceptionSetFromOutsideReachesTheAwaiter) {
  TaskCompletionSource<int> source;
  std::string caught;
  auto outer = [&]() -> Task<> {
    try {
      co_await source.GetTask();
    } catch (const std::logic_error& e) {
      caught = e.what();
    }
  };
  Task<> t = outer();
  // The awaiter resumes inside this call with the exception thrown at its co_await, so caught is
  // already filled on the next line.
  source.SetException(std::make_exception_ptr(std::logic_error("bad state")));
  EXPECT_EQ(caught, "bad state");
}

TEST_F(TaskTest, CancellationIsDistinctFromFailure) {
  auto canceled = []() -> Task<> {
    throw OperationCanceledError();
    co_return;
  };
  Task<> c = canceled();
  // The exception type decides the final state: OperationCanceledError gives cancelled, while the
  // runtime_error in the test above gives faulted.
  EXPECT_TRUE(c.IsCanceled());
  EXPECT_FALSE(c.IsFaulted());
  // An awaiter that does not catch it ends cancelled too.
  auto outer = [&]() -> Task<> { co_await canceled(); };
  Task<> o = outer();
  EXPECT_TRUE(o.IsCanceled());
  EXPECT_THROW(o.Result(), OperationCanceledError);
}

TEST_F(TaskTest, ForgetLogsTheFailureOnce) {
  TaskCompletionSource<> source;
  auto failing = [&]() -> Task<> {
    co_await source.GetTask();
    throw std::runtime_error("lost in the background");
  };
  // The task is still suspended when it is forgotten, so there is no failure to log yet. It throws
  // only once SetResult resumes it.
  failing().Forget();
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
  source.SetResult();
  // Comparing the whole list, not searching it, is what proves a single entry.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"Unhandled exception in task: lost in the background"}));
}

TEST_F(TaskTest, ForgottenCancellationAndAwaitedFailuresAreNotLogged) {
  auto canceled = []() -> Task<> {
    throw OperationCanceledError();
    co_return;
  };
  canceled().Forget();
  auto failing = []() -> Task<> {
    throw std::runtime_error("seen");
    co_return;
  };
  {
    // The inner block destroys f before the log is checked, so a report made on destruction would
    // be seen.
    Task<> f = failing();
    EXPECT_TRUE(f.Exception() != nullptr);  // read: handled
  }
  auto outer = [&]() -> Task<> {
    try {
      // Awaiting hands the exception to this body, which counts as handling it just as reading
      // Exception() does.
      co_await failing();
    } catch (const std::exception&) {
    }
  };
  outer().Forget();
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(TaskTest, DroppedFailedTaskIsLoggedNotSwallowed) {
  auto failing = []() -> Task<> {
    throw std::runtime_error("nobody looked");
    co_return;
  };
  { Task<> dropped = failing(); }
  // The only handle has gone out of scope with its exception unread, and letting go of it produces
  // the report.
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unhandled exception in task: nobody looked"));
}

TEST_F(TaskTest, DroppedPendingTaskRunsOn) {
  TaskCompletionSource<> source;
  bool finished = false;
  auto body = [&]() -> Task<> {
    co_await source.GetTask();
    finished = true;
  };
  { Task<> dropped = body(); }
  // The handle is gone, yet the suspended body must still be there to resume: dropping a pending
  // task neither destroys nor cancels it.
  source.SetResult();
  EXPECT_TRUE(finished);
}

TEST_F(TaskTest, AbandonedCompletionSourceCancelsItsTask) {
  Task<int> t;
  bool canceled = false;
  auto waiter = [&](Task<int> task) -> Task<> {
    try {
      co_await task;
    } catch (const OperationCanceledError&) {
      canceled = true;
    }
  };
  // Declared outside the block, like t, so that both tasks outlive every source.
  Task<> w;
  {
    TaskCompletionSource<int> source;
    // The copy completes the same task as source, so the task is abandoned only when the last of
    // them is destroyed.
    TaskCompletionSource<int> copy = source;
    t = source.GetTask();
    w = waiter(t);
    { TaskCompletionSource<int> dropped = std::move(copy); }
    EXPECT_FALSE(t.IsCompleted()) << "a source remains";
  }
  // Leaving the block destroyed the last source, which cancelled t and resumed the waiter with
  // OperationCanceledError.
  EXPECT_TRUE(t.IsCanceled());
  EXPECT_TRUE(canceled);
}

TEST_F(TaskTest, OnlyTheFirstCompletionCounts) {
  TaskCompletionSource<int> source;
  EXPECT_TRUE(source.TrySetResult(1));
  EXPECT_FALSE(source.TrySetResult(2));
  EXPECT_FALSE(source.TrySetCanceled());
  // The Try forms report a late completion by returning false, while SetResult throws. Either way
  // the first value, 1, stays.
  EXPECT_THROW(source.SetResult(3), std::logic_error);
  EXPECT_EQ(source.GetTask().Result(), 1);
}

TEST_F(TaskTest, EmptyAndPendingTasksRefuseResults) {
  Task<int> empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_THROW(empty.Status(), std::logic_error);
  TaskCompletionSource<int> source;
  // Result() does not wait: on a pending task it throws.
  EXPECT_THROW((void)source.GetTask().Result(), std::logic_error);
}

TEST_F(TaskTest, ReadyMadeTasks) {
  EXPECT_EQ(Task<int>::FromResult(4).Result(), 4);
  EXPECT_TRUE(Task<>::Completed().IsCompletedSuccessfully());
  EXPECT_TRUE(Task<>::FromCanceled().IsCanceled());
  auto f = Task<int>::FromException(std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_TRUE(f.IsFaulted());
  EXPECT_TRUE(f.Exception() != nullptr);
}

TEST_F(TaskTest, MoveOnlyResult) {
  auto make = []() -> Task<std::unique_ptr<int>> { co_return std::make_unique<int>(9); };
  int got = 0;
  auto outer = [&]() -> Task<> {
    // unique_ptr cannot be copied, so this compiles only if the await moves the result out.
    auto p = co_await make();
    got = *p;
  };
  Task<> t = outer();
  EXPECT_EQ(got, 9);
}

TEST_F(TaskTest, AwaiterKeepsTheStateAliveWhenTheAwaitedHandleIsDropped) {
  // The awaited task object is owned elsewhere and released while the awaiter waits.
  TaskCompletionSource<int> source;
  auto holder = std::make_unique<Task<int>>(source.GetTask());
  int got = 0;
  auto outer = [&]() -> Task<> { got = co_await *holder; };
  Task<> t = outer();
  // Destroys the very Task object named in the co_await expression. An awaiter that kept just a
  // reference to it would dangle when SetResult resumes the body.
  holder.reset();
  source.SetResult(3);
  EXPECT_EQ(got, 3);
}

}  // namespace
}  // namespace engine
