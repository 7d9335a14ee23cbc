// An engine destroyed while every kind of frame-driven work is still pending: nothing leaks (the asan
// preset checks), nothing runs afterwards, awaited completions end cancelled.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/async/delay.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/frame_stream.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/reactive/timer.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
namespace {

TEST(EngineTeardown, PendingWorkOfEveryKindEndsWithTheEngine) {
  LogCapture log;
  Log::SetConsoleEnabled(false);
  float x = 0.f;
  int calls = 0;
  std::vector<std::string> ends;
  CommandStream<int> stream;
  SubscriptionBag bag;  // outlives the engine on purpose
  Task<> waiting;
  {
    auto engine = std::make_unique<Engine>();
    Tween t = Tween::To([&] { return x; }, [&](float v) { x = v; }, 1.f, 10.0);
    Sequence s = Sequence::Create().AppendInterval(5).AppendCallback([&] { ++calls; });
    auto body = [&](Tween tween, Sequence seq) -> Task<> {
      try {
        co_await tween.AwaitCompletion();
      } catch (const OperationCanceledError&) {
        ends.push_back("tween");
      }
      try {
        co_await seq.AwaitCompletion();
      } catch (const OperationCanceledError&) {
        ends.push_back("sequence");
      }
    };
    waiting = body(t, s);
    Timer::After(10, [&] { ++calls; }).AddTo(bag);
    Timer::Every(1, [&] { ++calls; }).AddTo(bag);
    FrameStream::EveryFixedUpdate([] {}).AddTo(bag);
    Routine::Start([] { return true; }).AddTo(bag);
    stream.Delay(10).Subscribe([&](int) { ++calls; }).AddTo(bag);
    // A forgotten task waiting on a delay, then on a completion source that its own frame keeps alive.
    auto source = std::make_shared<TaskCompletionSource<>>();
    [](std::shared_ptr<TaskCompletionSource<>> keep) -> Task<> {
      co_await Delay(100);
      co_await keep->GetTask();
    }(source).Forget();
    engine->RunFrames(3);
    stream.Execute(1);
    engine->RunFrames(3);
  }
  EXPECT_EQ(ends, (std::vector<std::string>{"tween", "sequence"}));
  EXPECT_TRUE(waiting.IsCompletedSuccessfully());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
  // The delayed subscription is still in the bag, but no frame loop is left to deliver later.
  stream.Execute(2);
  EXPECT_EQ(log.Lines(LogLevel::Error),
            (std::vector<std::string>{"Delayed value dropped: Timer::After: no engine is running, so nothing "
                                      "would ever run it"}));
  bag.Clear();
}

}  // namespace
}  // namespace engine
