/*
 * Checks timers, frame streams and routines against a simulated clock, in which 60 frames make one
 * second. Callbacks record the frame they run in, so the tests compare exact frame numbers after
 * advancing with Frames. Starting something never runs its callback inside the call; the first run
 * comes in a later frame. Disposing the returned handle stops further calls, even from inside a
 * callback or after the engine has gone. Other tests cover bad arguments, a lacking engine and
 * failures that end up in the log.
 */
#include "engine/reactive/timer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/delay.hpp"
#include "engine/core/time.hpp"
#include "engine/reactive/frame_stream.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class TimerTest : public EngineTest {
 protected:
  // Frames (Time::frameCount) at which `fn` was called.
  std::vector<int> fired;
  // The callback holds a pointer to the fixture, so it must not outlive the test.
  std::function<void()> Record() {
    return [this] { fired.push_back(Time::frameCount()); };
  }
};

TEST_F(TimerTest, OneShotTimersFireOnceAfterTheirTime) {
  // Rows: the same half second in seconds and milliseconds, and a 10 ms timer that still needs a frame.
  struct Row {
    const char* name;
    Disposable (*start)(std::function<void()>);
    // Number of frames after the start at which the callback is due: 0.5 s at 60 frames a second
    // is 30.
    int frame;
  };
  const Row rows[] = {
      {"seconds", [](std::function<void()> f) { return Timer::After(0.5, std::move(f)); }, 30},
      {"milliseconds", [](std::function<void()> f) { return Timer::AfterMilliseconds(500, std::move(f)); }, 30},
      {"10 ms", [](std::function<void()> f) { return Timer::AfterMilliseconds(10, std::move(f)); }, 1},
      {"zero", [](std::function<void()> f) { return Timer::After(0, std::move(f)); }, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fired.clear();
    // The frame counter runs on from row to row, so the expected frame is relative to this start.
    const int start = Time::frameCount();
    Disposable d = row.start(Record());
    EXPECT_TRUE(fired.empty()) << "never inside the call";
    // Stops one frame short of the due frame, which is no frames at all for the rows due after 1.
    // The 40 frames that follow include the due one and would show a second firing.
    Frames(row.frame - 1);
    EXPECT_TRUE(fired.empty());
    Frames(40);
    EXPECT_EQ(fired, (std::vector<int>{start + row.frame}));
  }
}

TEST_F(TimerTest, EveryFrameRunsFromTheNextFrameInTimerOrderAndReachedMatchesAScaledTimer) {
  // A value kept by hand with Reached comes due in the very frame a timer started with it fires, and
  // the per-frame callback runs in the timer walk in order of start.
  std::vector<std::string> calls;
  // Taken before any frame runs, so it equals the due time of the timer started below.
  const double due = Time::time() + 0.5;
  const int start = Time::frameCount();
  int reachedAt = 0;
  Disposable timer =
      Timer::After(0.5, [&] { calls.push_back("timer " + std::to_string(Time::frameCount() - start)); });
  Disposable every = Timer::EveryFrame([&] {
    // Zero stands for "not reached yet", so only the first due frame is kept.
    if (!reachedAt && Timer::Reached(due)) reachedAt = Time::frameCount() - start;
    const int frame = Time::frameCount() - start;
    if (frame <= 2 || frame == 30) calls.push_back("every " + std::to_string(frame));
  });
  EXPECT_TRUE(calls.empty()) << "never inside the call";
  Frames(31);
  // In frame 30 the timer comes first because it was started before the per-frame callback.
  EXPECT_EQ(calls, (std::vector<std::string>{"every 1", "every 2", "timer 30", "every 30"}));
  EXPECT_EQ(reachedAt, 30);
  every.Dispose();
  Frames(2);
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(TimerTest, ScaledTimersHoldAtTimeScaleZeroRealtimeOnesDoNot) {
  std::vector<int> scaled, real;
  Disposable a = Timer::After(0.1, [&] { scaled.push_back(Time::frameCount()); });
  Disposable b = Timer::AfterRealtime(0.1, [&] { real.push_back(Time::frameCount()); });
  // Negative frame numbers mark the repeating timer, so both scaled timers can share one vector
  // and still show their order.
  Disposable c = Timer::Every(0.05, [&] { scaled.push_back(-Time::frameCount()); });
  Time::setTimeScale(0.f);
  Frames(30);
  EXPECT_TRUE(scaled.empty());
  EXPECT_EQ(real, (std::vector<int>{6}));
  Time::setTimeScale(1.f);
  Frames(6);
  // No scaled time passed in the first 30 frames. After that, 0.05 s is 3 frames, giving -33, and
  // 0.1 s is 6 frames, giving 36 and then the second tick -36. The realtime timer had already
  // fired in frame 6.
  EXPECT_EQ(scaled, (std::vector<int>{-33, 36, -36}));
}

TEST_F(TimerTest, RepeatingTimerTicksEveryPeriodUntilDisposed) {
  Disposable d = Timer::Every(0.25, Record());
  Frames(60);
  EXPECT_EQ(fired, (std::vector<int>{15, 30, 45, 60}));
  d.Dispose();
  Frames(60);
  EXPECT_EQ(fired.size(), 4u);
}

TEST_F(TimerTest, RepeatingTimerDropsTicksMissedByALongFrame) {
  // One frame of 0.2 s covers four periods of 0.05 s: one tick, then the phase continues.
  Disposable d = Timer::Every(0.05, Record());
  // Time jumps to 0.2, past the ticks due at 0.05, 0.1 and 0.15 and onto the one at 0.2, but only
  // one call is made. The next tick is due at 0.25, which the following 0.05 s step reaches.
  engine().SetSimulatedStep(0.2);
  Frames(1);
  engine().SetSimulatedStep(0.05);
  Frames(1);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST_F(TimerTest, TimerMayDisposeItselfAndOthersWhileFiring) {
  // Declared ahead of the timers so that the first callback can dispose both handles.
  Disposable self, other;
  int selfCalls = 0, otherCalls = 0;
  self = Timer::Every(0.1, [&] {
    ++selfCalls;
    self.Dispose();
    other.Dispose();
  });
  other = Timer::Every(0.1, [&] { ++otherCalls; });
  // Both timers come due in the same frame. The first one runs, ends itself and removes the other
  // before its turn, so the other never fires.
  Frames(30);
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(otherCalls, 0);
}

TEST_F(TimerTest, BadArgumentsAndNoEngine) {
  EXPECT_THROW((void)Timer::Every(0, [] {}), std::invalid_argument);
  try {
    (void)Timer::Every(-1, [] {});
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("period"), std::string::npos);
  }
}

TEST(TimerWithoutEngine, StartingATimerWithoutAnEngineIsAnError) {
  EXPECT_THROW((void)Timer::After(1, [] {}), std::logic_error);
  EXPECT_THROW((void)FrameStream::EveryUpdate([] {}), std::logic_error);
  EXPECT_THROW((void)Routine::Start([] { return false; }), std::logic_error);
}

TEST(TimerLifetime, HandlesDisposedAfterTheEngineIsGone) {
  // Lives outside the engine's block, so the handle of a timer still pending outlasts the engine
  // and must be disposable without it.
  Disposable d;
  {
    Engine engine;
    d = Timer::After(10, [] {});
    engine.RunFrames(1);
  }
  d.Dispose();
  EXPECT_TRUE(d.IsEmpty());
}

TEST_F(TimerTest, FrameStreamsRunOncePerOccurrenceOfTheirStage) {
  int updates = 0, fixed = 0, late = 0;
  SubscriptionBag bag;
  FrameStream::EveryUpdate([&] { ++updates; }).AddTo(bag);
  FrameStream::EveryFixedUpdate([&] {
    EXPECT_TRUE(Time::inFixedTimeStep());
    ++fixed;
  }).AddTo(bag);
  FrameStream::EveryLateUpdate([&] { ++late; }).AddTo(bag);
  Frames(60);  // one second: 50 physics steps of 0.02 s
  EXPECT_EQ(updates, 60);
  EXPECT_EQ(late, 60);
  // Fixed updates follow simulated time rather than frames: 1 s divided by 0.02 s gives 50.
  EXPECT_EQ(fixed, 50);
  bag.Clear();
  Frames(5);
  EXPECT_EQ(updates, 60);
}

TEST_F(TimerTest, FrameStreamAddedDuringItsWalkStartsWithTheNextOne) {
  std::vector<int> inner;
  Disposable second;
  Disposable first = FrameStream::EveryUpdate([&] {
    // The check for an empty handle lets only frame 1 subscribe; the new callback misses that walk
    // and first runs in frame 2.
    if (second.IsEmpty()) second = FrameStream::EveryUpdate([&] { inner.push_back(Time::frameCount()); });
  });
  Frames(3);
  EXPECT_EQ(inner, (std::vector<int>{2, 3}));
}

TEST_F(TimerTest, RoutineRunsOneStepPerFrameUntilDone) {
  std::vector<int> steps;
  Disposable r = Routine::Start([&] {
    steps.push_back(Time::frameCount());
    // True asks for another frame. The size is read after the push, so steps 1 and 2 continue and
    // step 3 ends the routine.
    return steps.size() < 3;
  });
  EXPECT_TRUE(steps.empty());
  Frames(10);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
}

TEST_F(TimerTest, DisposedRoutineStops) {
  int steps = 0;
  Disposable r = Routine::Start([&] {
    ++steps;
    return true;
  });
  Frames(2);
  r.Dispose();
  Frames(2);
  EXPECT_EQ(steps, 2);
}

TEST_F(TimerTest, ThrowingRoutineEndsAndIsLogged) {
  int steps = 0;
  // The return type is spelled out because a body that only throws would be deduced as void.
  Disposable r = Routine::Start([&]() -> bool {
    ++steps;
    throw std::runtime_error("step failed");
  });
  Frames(3);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{"Exception in routine: step failed"}));
}

TEST_F(TimerTest, CoroutineRoutineStopsWhenDisposed) {
  std::vector<int> ticks;
  // Captured by value: the lambda object must outlive every resumption (asan catches it otherwise).
  auto counter = std::make_shared<int>(0);
  Disposable r = Routine::Run([&ticks, counter](CancellationToken token) -> Task<> {
    for (;;) {
      // The loop has no exit of its own: passing the token lets disposal end the wait and with it
      // the coroutine. Each 0.1 s wait takes 6 frames.
      co_await Delay(0.1, token);
      ++*counter;
      ticks.push_back(Time::frameCount());
    }
  });
  Frames(18);
  EXPECT_EQ(ticks, (std::vector<int>{6, 12, 18}));
  EXPECT_EQ(*counter, 3);
  r.Dispose();
  Frames(30);
  EXPECT_EQ(ticks.size(), 3u);
  // Only the test's own pointer remains, so the copy captured by the lambda has been destroyed.
  EXPECT_EQ(counter.use_count(), 1) << "the routine released its body";
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty()) << "a cancelled routine is not a failure";
}

TEST_F(TimerTest, FailingCoroutineRoutineIsLogged) {
  Disposable r = Routine::Run([](CancellationToken token) -> Task<> {
    // Waiting a frame first makes the exception come from a resumed coroutine instead of from
    // inside Run.
    co_await NextFrame(token);
    throw std::runtime_error("routine broke");
  });
  Frames(2);
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{"Unhandled exception in task: routine broke"}));
}

}  // namespace
}  // namespace engine
