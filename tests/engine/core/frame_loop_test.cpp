/*
 * Checks what one engine frame runs and in which order. Behaviours and frame hooks append names to
 * the global g_trace, and the tests advance the engine by simulated time and compare the trace or
 * their own counters. Besides the stage order they cover fixed physics steps, the cap on delta
 * time, hooks that change the hook list or throw, and how a type's overridden handlers are
 * detected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

// Global because the handlers have no link to the test; it outlives each test, so the fixture's
// constructor clears it.
std::vector<std::string> g_trace;

class Tracer : public Behaviour {
  ENGINE_OBJECT(Tracer, Behaviour)

 public:
  void OnStart() override { g_trace.push_back("OnStart"); }
  void OnUpdate() override { g_trace.push_back("OnUpdate"); }
  void OnFixedUpdate() override { g_trace.push_back("OnFixedUpdate"); }
  void OnLateUpdate() override { g_trace.push_back("OnLateUpdate"); }
  void OnDestroy() override { g_trace.push_back("OnDestroy"); }
};

// Overrides nothing, as the counterexample to Tracer in the handler detection test.
class Idle : public Behaviour {
  ENGINE_OBJECT(Idle, Behaviour)
};

// Handlers need not be public: a protected override, and a private one inherited from a base.
class Guarded : public Behaviour {
  ENGINE_OBJECT(Guarded, Behaviour)

 protected:
  void OnUpdate() override { g_trace.push_back("Guarded.OnUpdate"); }

 private:
  void OnEnable() override { g_trace.push_back("Guarded.OnEnable"); }
};

// Declares no handler itself, so whatever runs on it must come from Guarded.
class GuardedChild final : public Guarded {
  ENGINE_OBJECT(GuardedChild, Guarded)
};

class FrameLoopTest : public testing::EngineTest {
 protected:
  FrameLoopTest() { g_trace.clear(); }
  // The hook keeps the bare pointer, so `name` must outlive it; the callers pass string literals.
  void Trace(FrameStage stage, const char* name, int order = 0) {
    engine().AddHook(stage, order, [name] { g_trace.push_back(name); });
  }
};

TEST_F(FrameLoopTest, PhasesRunInTheDocumentedOrder) {
  engine().SetSimulatedStep(0.02);  // exactly one physics step per frame
  // The hooks are added in exactly the reverse of the expected order, so registration order alone
  // could not produce the right trace.
  Trace(FrameStage::EndOfFrame, "EndOfFrame");
  Trace(FrameStage::Render, "Render");
  Trace(FrameStage::LateUpdate, "LateUpdate");
  Trace(FrameStage::Animation, "Animation");
  Trace(FrameStage::Physics, "Physics");
  Trace(FrameStage::FixedUpdate, "FixedUpdate");
  Trace(FrameStage::Update, "Update.tweens", hook_order::kTweens);
  Trace(FrameStage::Update, "Update.streams", hook_order::kStreams);
  Trace(FrameStage::Input, "Input");
  Trace(FrameStage::PlatformEvents, "PlatformEvents");
  SceneObject& o = engine().CreateObject("o");
  o.AddComponent<Tracer>();
  // The first frame uses up OnStart; clearing the trace afterwards leaves one ordinary frame to
  // compare.
  Frames(1);
  // Destruction is deferred: the object still gets its update, fixed and late update in the next
  // frame, and OnDestroy comes after the EndOfFrame hook.
  Engine::Destroy(o);
  g_trace.clear();
  Frames(1);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"PlatformEvents", "Input", "OnUpdate", "Update.streams", "Update.tweens",
                                               "OnFixedUpdate", "FixedUpdate", "Physics", "Animation", "OnLateUpdate",
                                               "LateUpdate", "Render", "EndOfFrame", "OnDestroy"}));
}

TEST_F(FrameLoopTest, PhysicsStepsFollowScaledTime) {
  int steps = 0;
  engine().AddHook(FrameStage::Physics, 0, [&] {
    ++steps;
    // Inside the physics stage deltaTime reads as the fixed step, not as the frame's own delta.
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
  });
  engine().RunFor(1.0);
  EXPECT_EQ(steps, 50) << "0.02 s steps over one second";
  EXPECT_NEAR(Time::time(), 1.0, 1e-6);

  Time::setTimeScale(0.f);
  steps = 0;
  engine().RunFor(1.0);
  EXPECT_EQ(steps, 0);
  EXPECT_NEAR(Time::time(), 1.0, 1e-6) << "scaled time stands still";
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-6) << "real time goes on";
  // Two runs of one second at 60 frames each; frames count on even while the time scale is zero.
  EXPECT_EQ(Time::frameCount(), 120);
}

TEST_F(FrameLoopTest, DeltaTimeIsCappedAndHooksMayRemoveThemselves) {
  // A step of one second exceeds the maximum, so the scaled delta is cut while the unscaled one
  // keeps the full second.
  engine().SetSimulatedStep(1.0);
  Frames(1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.f);

  int a = 0, b = 0;
  Engine::HookId self = 0;
  // `self` is captured by reference because its value exists only once AddHook has returned; the
  // hook first runs in the Frames call below.
  self = engine().AddHook(FrameStage::Update, 0, [&] {
    ++a;
    engine().RemoveHook(self);
    engine().AddHook(FrameStage::Update, 0, [&] { ++b; });  // first runs next frame
  });
  Frames(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  Frames(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
}

TEST_F(FrameLoopTest, AHookThrowingANonStandardExceptionIsLoggedAndItsStageGoesOn) {
  int runs = 0;
  engine().AddHook(FrameStage::Update, 0, [&] {
    // An int does not derive from std::exception, so a handler for that type alone would miss it.
    if (++runs == 1) throw 42;
  });
  EXPECT_NO_THROW(Frames(1));
  Frames(2);
  // One throwing run plus two more frames: the hook stays registered after its exception.
  EXPECT_EQ(runs, 3) << "the stage runs its hooks again";
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unknown exception in a frame hook"));
}

TEST_F(FrameLoopTest, BehavioursWithoutPerFrameHandlersStayOutOfTheLists) {
  EXPECT_FALSE(HasHandler(Idle::StaticType().ImplementedHandlers(), Handler::OnUpdate));
  EXPECT_TRUE(HasHandler(Tracer::StaticType().ImplementedHandlers(), Handler::OnUpdate));
  EXPECT_TRUE(HasHandler(Tracer::StaticType().DeclaredHandlers(), Handler::OnDestroy));
  // Tracer does not override OnEnable, so it is absent from the handlers the type declares.
  EXPECT_FALSE(HasHandler(Tracer::StaticType().DeclaredHandlers(), Handler::OnEnable));
}

TEST_F(FrameLoopTest, ProtectedAndPrivateHandlersRunLikePublicOnes) {
  EXPECT_TRUE(HasHandler(GuardedChild::StaticType().ImplementedHandlers(), Handler::OnUpdate));
  EXPECT_TRUE(HasHandler(GuardedChild::StaticType().ImplementedHandlers(), Handler::OnEnable));
  engine().CreateObject("G").AddComponent<GuardedChild>();
  Frames(1);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"Guarded.OnEnable", "Guarded.OnUpdate"}));
}

}  // namespace
}  // namespace engine
