/*
 * Checks when awaited delays, yields and combined tasks resume, and how cancellation ends them.
 * The coroutines start running when called and stop at their first wait; Frames() then advances
 * the engine in steps of 1/60 s, numbered from 1, and resumes those that are due. Results are
 * written to locals captured by reference, which therefore have to outlive the tasks. The last two
 * tests use no fixture, since they need an engine that is absent or destroyed halfway.
 */
#include "engine/async/delay.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/async/cancellation_source.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/async/when_all.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

// Records which stage handler ran last, so that the stage of each resumption can be told.
class DelayStageProbe : public Behaviour {
  ENGINE_OBJECT(DelayStageProbe, Behaviour)
 public:
  // Must be set before the first frame, because the handlers write through it unchecked.
  std::string* stage = nullptr;
  void OnUpdate() override { *stage = "update"; }
  void OnFixedUpdate() override { *stage = "fixed"; }
  void OnLateUpdate() override { *stage = "late"; }
};

// Starts a Yield(Update) from inside OnUpdate, once.
class DelayUpdateYielder : public Behaviour {
  ENGINE_OBJECT(DelayUpdateYielder, Behaviour)
 public:
  std::vector<int>* frames = nullptr;
  int startFrame = 0;
  Task<> pending;
  void OnUpdate() override {
    // The task stays valid after it ends, so only the first update starts one.
    if (pending.IsValid()) return;
    startFrame = Time::frameCount();
    pending = Body(frames);
  }
  // Static, with the pointer as a parameter: the coroutine keeps its own copy and does not depend
  // on the component.
  static Task<> Body(std::vector<int>* out) {
    co_await Yield(FrameStage::Update);
    out->push_back(Time::frameCount());
  }
};

class DelayTest : public EngineTest {
 protected:
  // Frame on which the coroutine resumed after `wait`, or -1.
  Task<> ResumeFrame(Task<> wait, int& frame) {
    // A cancelled wait throws here, so frame keeps the caller's -1.
    co_await wait;
    frame = Time::frameCount();
  }
};

TEST_F(DelayTest, DelayResumesWhenScaledTimeHasPassed) {
  int frame = -1;
  Task<> t = ResumeFrame(Delay(0.5), frame);
  Frames(29);
  EXPECT_EQ(frame, -1);
  Frames(1);
  EXPECT_EQ(frame, 30);  // 30 frames of 1/60 s
  EXPECT_TRUE(t.IsCompletedSuccessfully());
}

TEST_F(DelayTest, ZeroDelayAndNextFrameNeverCompleteInTheCallingFrame) {
  // Moves to frame 1 first, so one frame on is 2 and two frames on is 3.
  Frames(1);
  int zero = -1, next = -1, two = -1;
  Task<> a = ResumeFrame(Delay(0), zero);
  Task<> b = ResumeFrame(NextFrame(), next);
  Task<> c = ResumeFrame(DelayFrames(2), two);
  EXPECT_EQ(zero, -1);
  Frames(1);
  EXPECT_EQ(zero, 2);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(two, -1);
  Frames(1);
  EXPECT_EQ(two, 3);
}

TEST_F(DelayTest, ScaledDelayHoldsAtTimeScaleZeroWhileRealtimeRunsOn) {
  int scaled = -1, real = -1;
  Task<> a = ResumeFrame(Delay(0.1), scaled);
  Task<> b = ResumeFrame(DelayRealtime(0.1), real);
  // Set after both waits have started. 0.1 s is 6 frames: the realtime wait ends in frame 6, while
  // the scaled one gains nothing for 60 frames and ends 6 later, in 66.
  Time::setTimeScale(0.f);
  Frames(60);
  EXPECT_EQ(scaled, -1);
  EXPECT_EQ(real, 6);
  Time::setTimeScale(1.f);
  Frames(6);
  EXPECT_EQ(scaled, 66);
}

TEST_F(DelayTest, CancelEndsTheDelayInsideCancelAsCancelled) {
  CancellationSource source;
  std::vector<std::string> trace;
  // The closure has to stay alive as long as its coroutine, which reaches the captures through it.
  auto body = [&]() -> Task<> {
    try {
      co_await Delay(10, source.Token());
    } catch (const OperationCanceledError&) {
      trace.push_back("canceled");
      // Rethrowing is what makes the task end as cancelled; swallowing the exception would
      // complete it normally.
      throw;
    }
  };
  Task<> t = body();
  Frames(3);
  trace.push_back("before");
  source.Cancel();
  trace.push_back("after");
  // "canceled" stands between the other two because Cancel() resumes the waiting coroutine before
  // it returns.
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "canceled", "after"}));
  EXPECT_TRUE(t.IsCanceled());
  EXPECT_FALSE(t.IsFaulted());
  // Goes past frame 600, where the 10 s delay would have been due.
  Frames(1000);  // nothing left queued to resume
}

TEST_F(DelayTest, WaitCancelledByAnotherResumedInTheSameFrame) {
  // Both delays are due in frame 6; the first, once resumed, cancels the second before its turn.
  CancellationSource source;
  std::vector<std::string> trace;
  auto first = [&]() -> Task<> {
    co_await Delay(0.1);
    trace.push_back("first");
    source.Cancel();
  };
  auto second = [&]() -> Task<> {
    try {
      co_await Delay(0.1, source.Token());
      trace.push_back("second completed");
    } catch (const OperationCanceledError&) {
      trace.push_back("second canceled@" + std::to_string(Time::frameCount()));
    }
  };
  // The order matters: the first delay must be queued ahead of the second to be resumed ahead of
  // it.
  Task<> a = first(), b = second();
  Frames(10);
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second canceled@6"}));
}

TEST_F(DelayTest, ChainedWaitsTakeOneFrameEach) {
  std::vector<int> frames;
  auto body = [&]() -> Task<> {
    for (int i = 0; i < 3; ++i) {
      // Each wait is requested only after the one before has resumed, hence frames 1, 2, 3.
      co_await NextFrame();
      frames.push_back(Time::frameCount());
    }
  };
  Task<> t = body();
  Frames(5);
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
}

TEST_F(DelayTest, AlreadyCancelledTokenCompletesCancelledAtOnce) {
  CancellationSource source;
  source.Cancel();
  Task<> t = Delay(1, source.Token());
  // Checked without running a frame: a token cancelled beforehand never lets the wait begin.
  EXPECT_TRUE(t.IsCanceled());
  Task<> y = Yield(FrameStage::LateUpdate, source.Token());
  EXPECT_TRUE(y.IsCanceled());
}

TEST_F(DelayTest, YieldResumesInTheNamedStage) {
  std::string stage = "none";
  auto& probe = engine().CreateObject("probe").AddComponent<DelayStageProbe>();
  probe.stage = &stage;
  Frames(1);
  std::vector<std::string> seen;
  auto body = [&]() -> Task<> {
    co_await Yield(FrameStage::FixedUpdate);
    // The bool is written as a number, so "1" means inside the fixed step.
    seen.push_back("fixed:" + stage + ":" + std::to_string(Time::inFixedTimeStep()));
    co_await Yield(FrameStage::LateUpdate);
    seen.push_back("late:" + stage);
    co_await Yield(FrameStage::EndOfFrame);
    seen.push_back("end:" + stage + ":" + std::to_string(Time::frameCount()));
    co_await Yield(FrameStage::Update);
    seen.push_back("update:" + stage + ":" + std::to_string(Time::frameCount()));
  };
  Task<> t = body();
  Frames(3);
  ASSERT_TRUE(t.IsCompletedSuccessfully());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "fixed:fixed:1");
  // The probe's handler has already written "late", so the stage's handlers run before its waiting
  // tasks resume.
  EXPECT_EQ(seen[1], "late:late");
  // End of frame of the same frame as the physics step, then the update of the next frame.
  EXPECT_EQ(seen[2].substr(0, 9), "end:late:");
  // Skips the 9 characters of "end:late:" to read the frame number, which the test does not assume
  // in advance.
  const int endFrame = std::stoi(seen[2].substr(9));
  EXPECT_EQ(seen[3], "update:update:" + std::to_string(endFrame + 1));
}

TEST_F(DelayTest, YieldFromInsideItsStageWaitsForTheNextOccurrence) {
  std::vector<int> frames;
  auto& y = engine().CreateObject("y").AddComponent<DelayUpdateYielder>();
  y.frames = &frames;
  Frames(1);
  // The wait began inside the first frame's update and must not be served by that same update.
  EXPECT_TRUE(frames.empty());
  Frames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], y.startFrame + 1);
}

TEST_F(DelayTest, WhenAllWaitsForEveryTask) {
  TaskCompletionSource<int> a, b;
  Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{a.GetTask(), b.GetTask()});
  b.SetResult(2);
  EXPECT_FALSE(all.IsCompleted());
  a.SetResult(1);
  ASSERT_TRUE(all.IsCompletedSuccessfully());
  // Results follow the order of the tasks, not of completion: b ended first but comes second.
  EXPECT_EQ(all.Result(), (std::vector<int>{1, 2}));

  int frame = -1;
  Task<> both = ResumeFrame(WhenAll(Delay(0.1), NextFrame()), frame);
  Frames(10);
  // The longer wait decides: 0.1 s is 6 frames, against 1 for NextFrame().
  EXPECT_EQ(frame, 6);
}

TEST_F(DelayTest, WhenAllFailsWithTheFirstFailureAfterAllHaveEnded) {
  TaskCompletionSource<> a, b, c;
  Task<> all = WhenAll(a.GetTask(), b.GetTask(), c.GetTask());
  b.SetException(std::make_exception_ptr(std::runtime_error("b failed")));
  a.SetCanceled();
  EXPECT_FALSE(all.IsCompleted()) << "c is still running";
  c.SetResult();
  // One task failed and one was cancelled; the failure wins.
  ASSERT_TRUE(all.IsFaulted());
  try {
    all.Result();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "b failed");
  }
  TaskCompletionSource<> d;
  Task<> canceled = WhenAll(std::vector<Task<>>{d.GetTask(), Task<>::Completed()});
  d.SetCanceled();
  EXPECT_TRUE(canceled.IsCanceled());
}

TEST_F(DelayTest, CancellationCallbacksRunInOrderAndMayUnregisterOthers) {
  CancellationSource source;
  CancellationToken token = source.Token();
  std::vector<int> order;
  // Declared ahead of first, whose callback refers to it.
  CancellationRegistration second;
  CancellationRegistration first = token.Register([&] {
    order.push_back(1);
    second.Unregister();
  });
  second = token.Register([&] { order.push_back(2); });
  CancellationRegistration third = token.Register([&] { order.push_back(3); });
  source.Cancel();
  // Cancelling again does not run the callbacks a second time.
  source.Cancel();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  // On a token already cancelled, the callback runs at once, inside Register.
  CancellationRegistration late = token.Register([&] { order.push_back(4); });
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(token.IsCancellationRequested());
  EXPECT_THROW(token.ThrowIfCancellationRequested(), OperationCanceledError);
  EXPECT_FALSE(CancellationToken().CanBeCanceled());
}

TEST_F(DelayTest, YieldRefusesStagesWithoutTaskHooks) {
  // The call itself throws; no task has to be awaited to see the error.
  EXPECT_THROW((void)Yield(FrameStage::Render), std::invalid_argument);
}

TEST(DelayWithoutEngine, DelayWithoutAnEngineIsCancelled) {
  Task<> t = Delay(1);
  EXPECT_TRUE(t.IsCanceled());
}

TEST(DelayEngineTeardown, PendingWaitsEndCancelledWhenTheEngineGoes) {
  LogCapture log;
  Log::SetConsoleEnabled(false);
  bool canceled = false, after = false;
  auto body = [&]() -> Task<> {
    try {
      co_await Delay(100);
    } catch (const OperationCanceledError&) {
      canceled = true;
    }
    // Anything awaited after the engine is gone is cancelled at once.
    try {
      co_await NextFrame();
    } catch (const OperationCanceledError&) {
      after = true;
    }
  };
  // Declared outside the block so that it can be examined after the engine is destroyed.
  Task<> t;
  Task<> forgotten;
  {
    auto engine = std::make_unique<Engine>();
    engine->RunFrames(2);
    t = body();
    // This lambda captures nothing, so its temporary closure may go while the coroutine is still
    // waiting.
    [&]() -> Task<> { co_await DelayRealtime(50); }().Forget();
    engine->RunFrames(2);
  }
  EXPECT_TRUE(canceled);
  EXPECT_TRUE(after);
  // The body catches both cancellations, so the task itself ends normally.
  EXPECT_TRUE(t.IsCompletedSuccessfully());
  // The wait passed to Forget() was cancelled too, and that must not be logged as an error.
  EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

}  // namespace
}  // namespace engine
