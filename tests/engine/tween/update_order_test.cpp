// Within the update stage the services run in one fixed order, after the behaviours' OnUpdate:
// per-frame streams, resumed tasks, timers, tweens, routines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/async/delay.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/reactive/frame_stream.hpp"
#include "engine/reactive/routine.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/reactive/timer.hpp"
#include "engine/tween/tween.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class UpdateOrderProbe : public Behaviour {
  ENGINE_OBJECT(UpdateOrderProbe, Behaviour)
 public:
  std::vector<std::string>* trace = nullptr;
  void OnUpdate() override {
    if (Time::frameCount() == 2) trace->push_back("OnUpdate");
  }
  void OnLateUpdate() override {
    if (Time::frameCount() == 2) trace->push_back("OnLateUpdate");
  }
};

class UpdateOrderTest : public EngineTest {};

TEST_F(UpdateOrderTest, ServicesRunInTheirHookOrderAfterOnUpdate) {
  std::vector<std::string> trace;
  auto at2 = [&](const char* what) {
    if (Time::frameCount() == 2) trace.push_back(what);
  };
  engine().CreateObject("probe").AddComponent<UpdateOrderProbe>().trace = &trace;
  SubscriptionBag bag;
  // Registered in the reverse of the expected order, so that only the hook order can sort them.
  Routine::Start([&] {
    at2("routine");
    return true;
  }).AddTo(bag);
  float x = 0.f;
  Tween::To([&] { return x; }, [&](float v) { x = v; }, 1.f, 10.0).OnUpdate([&] { at2("tween"); });
  Timer::AfterFrames(2, [&] { at2("timer"); }).AddTo(bag);
  auto task = [&]() -> Task<> {
    co_await DelayFrames(2);
    at2("task");
  };
  Task<> t = task();
  FrameStream::EveryUpdate([&] { at2("stream"); }).AddTo(bag);
  Frames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"OnUpdate", "stream", "task", "timer", "tween", "routine", "OnLateUpdate"}));
}

}  // namespace
}  // namespace engine
