/*
 * Steps an engine a fixed number of frames, then compares the values that tween setters wrote, the
 * callbacks that ran and the state of handles and awaiters. The expected numbers rest on a step of
 * 1/60 s, so 30 frames are half a second. Fixture tests share one float as the tween target, while
 * the curve test and the one without an engine use plain TEST. Getters, setters and callbacks
 * capture locals by reference, so those locals must stay alive while frames run.
 */
#include "engine/tween/tween.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/reactive/timer.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/sequence.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using testing::EngineTest;

class TweenTest : public EngineTest {
 protected:
  // GoogleTest builds a new fixture for each test, so this starts at 0 every time.
  float x = 0.f;
  // Both lambdas capture the fixture, so two tweens made here drive the same x; tests of order and
  // of surviving tweens rely on that.
  Tween MoveX(float end, double duration) {
    return Tween::To([this] { return x; }, [this](float v) { x = v; }, end, duration);
  }
};

TEST(EaseTest, KnownPoints) {
  // Rows: the ends are exact for every curve; the middle points are the textbook values.
  for (Ease e : EnumValues<Ease>()) {
    // The name is looked up by the enum's integer value, so names and values must keep the same
    // order, counting from 0.
    SCOPED_TRACE(std::string(EnumNames<Ease>()[static_cast<int>(e)]));
    EXPECT_EQ(EaseValue(e, 0.f), 0.f);
    EXPECT_EQ(EaseValue(e, 1.f), 1.f);
    // Progress outside 0 to 1 is clamped, not extrapolated.
    EXPECT_EQ(EaseValue(e, -1.f), 0.f);
    EXPECT_EQ(EaseValue(e, 2.f), 1.f);
  }
  struct Row {
    Ease ease;
    float t, expected;
  };
  // InOutQuad, for example, gives 2 * 0.25^2 = 0.125 at a quarter and mirrors it to 1 - 0.125 =
  // 0.875 at three quarters.
  const Row rows[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.5f, 0.5f},  {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710677f}, {Ease::InOutSine, 0.5f, 0.5f},
      // Back dips below zero early and overshoots one late.
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Row& r : rows) EXPECT_NEAR(EaseValue(r.ease, r.t), r.expected, 1e-5f) << static_cast<int>(r.ease);
  // The elastic curve is past its end value after a tenth of the time, so setters must accept
  // values outside the start-to-end range.
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.f);
}

TEST_F(TweenTest, ReachesTheEndValueExactlyAfterItsDuration) {
  x = 2.f;
  bool done = false;
  MoveX(5.f, 0.5).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  Frames(15);  // half way
  // Halfway from 2 to 5 is 2 + 3 * 0.5 = 3.5.
  EXPECT_NEAR(x, 3.5f, 1e-4f);
  EXPECT_FALSE(done);
  // 29 frames so far, one short of the 30 that make 0.5 s, so completion must not come early.
  Frames(14);
  EXPECT_FALSE(done);
  Frames(1);
  // Exact equality on purpose: the last step has to land on the end value itself, not on a rounded
  // interpolation.
  EXPECT_EQ(x, 5.f);
  EXPECT_TRUE(done);
  Frames(5);
  EXPECT_EQ(x, 5.f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  MoveX(1.f, 1.0);
  Frames(30);
  // OutQuad at half time is 1 - 0.5^2 = 0.75; a linear default would give 0.5.
  EXPECT_NEAR(x, 0.75f, 1e-3f);
}

TEST_F(TweenTest, VectorAndColourTweens) {
  Vec2 a(0.f);
  Vec3 b(1.f, 2.f, 3.f);
  Color c(1.f, 1.f, 1.f, 1.f);
  Tween::To([&] { return a; }, [&](Vec2 v) { a = v; }, Vec2(2.f, 4.f), 0.5).SetEase(Ease::Linear);
  Tween::To([&] { return b; }, [&](Vec3 v) { b = v; }, Vec3(0.f), 0.5).SetEase(Ease::Linear);
  Tween::To([&] { return c; }, [&](Vec4 v) { c = v; }, Color(1.f, 0.f, 0.f, 0.f), 0.5).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(a.x, 1.f, 1e-4f);
  EXPECT_NEAR(a.y, 2.f, 1e-4f);
  EXPECT_NEAR(b.z, 1.5f, 1e-4f);
  EXPECT_NEAR(c.a, 0.5f, 1e-4f);
  Frames(15);
  EXPECT_EQ(a, Vec2(2.f, 4.f));
  EXPECT_EQ(b, Vec3(0.f));
  EXPECT_EQ(c, Color(1.f, 0.f, 0.f, 0.f));
}

TEST_F(TweenTest, ScaledTweenHoldsAtTimeScaleZeroUnscaledOneRunsOn) {
  float y = 0.f;
  MoveX(1.f, 0.5);
  Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.f, 0.5).SetUnscaled();
  Time::setTimeScale(0.f);
  Frames(30);
  // Nothing but the unscaled tween may advance here, since scaled time adds up to zero over the 30
  // frames.
  EXPECT_EQ(x, 0.f);
  EXPECT_EQ(y, 1.f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
  // Delayed by 0.25 s: the value set meanwhile is where it starts from.
  MoveX(10.f, 0.5).SetDelay(0.25).SetEase(Ease::Linear);
  // Still inside the delay, so the tween has written nothing and the assignment to 4 below is not
  // overwritten.
  Frames(5);
  EXPECT_EQ(x, 0.f);
  x = 4.f;
  Frames(10);  // 0.25 s: starts here
  EXPECT_NEAR(x, 4.f, 1e-4f);
  Frames(15);
  // Half of the way from 4 to 10 is 7; a start value read at creation would have given 5.
  EXPECT_NEAR(x, 7.f, 1e-3f);
  Frames(15);
  EXPECT_EQ(x, 10.f);
}

TEST_F(TweenTest, PerUpdateCallbackRunsEveryStep) {
  int updates = 0;
  MoveX(1.f, 0.1).OnUpdate([&] { ++updates; });
  Frames(20);
  // 0.1 s is six steps, the completing one included; the other 14 frames must add no calls.
  EXPECT_EQ(updates, 6);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  bool completed = false;
  Tween t = MoveX(1.f, 1.0).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  Frames(30);
  t.Kill();
  const float stopped = x;
  Frames(30);
  EXPECT_EQ(x, stopped);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(t.IsActive());

  float y = 0.f;
  Tween u = Tween::To([&] { return y; }, [&](float v) { y = v; }, 3.f, 1.0).OnComplete([&] { completed = true; });
  // Killed before any frame has run: the end value and the completion callback must both arrive
  // inside the call, as no frame follows.
  u.Kill(true);
  EXPECT_EQ(y, 3.f);
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, DisposableKillsTheTweenAndDroppingTheHandleDoesNot) {
  SubscriptionBag bag;
  MoveX(1.f, 0.5).AsDisposable().AddTo(bag);
  float y = 0.f;
  { Tween dropped = Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.f, 0.5); }
  Frames(10);
  bag.Clear();
  const float stopped = x;
  // 40 frames in all, more than the 30 both tweens need, so a surviving x tween would show and y
  // has time to finish.
  Frames(30);
  EXPECT_EQ(x, stopped);
  EXPECT_EQ(y, 1.f);
}

TEST_F(TweenTest, LinkedTweenDiesWithItsObject) {
  auto& holder = engine().CreateObject("holder");
  MoveX(1.f, 1.0).SetLink(holder);
  Frames(10);
  Engine::Destroy(holder);
  Frames(1);
  // Sampled one frame after the destroy, which gives the link time to take effect; the 60 frames
  // that follow would carry a live tween to its end.
  const float stopped = x;
  Frames(60);
  EXPECT_EQ(x, stopped);
  EXPECT_LT(x, 1.f);
}

TEST_F(TweenTest, AwaitCompletion) {
  std::vector<std::string> events;
  SubscriptionBag bag;
  // The coroutine reaches its captures through this lambda object, so the lambda must outlive the
  // task; a temporary would leave them dangling.
  auto body = [&]() -> Task<> {
    co_await MoveX(1.f, 0.2).AwaitCompletion();
    events.push_back("done at " + std::to_string(Time::frameCount()));
    try {
      Tween killed = MoveX(0.f, 1.0);
      Tween copy = killed;
      // Handles are copies that refer to one tween, so killing this copy cancels the await on the
      // other. The lambda is mutable because captured copies are otherwise const.
      Timer::After(0.1, [copy]() mutable { copy.Kill(); }).AddTo(bag);
      co_await killed.AwaitCompletion();
    } catch (const OperationCanceledError&) {
      events.push_back("killed");
    }
  };
  Task<> t = body();
  Frames(30);
  EXPECT_EQ(events, (std::vector<std::string>{"done at 12", "killed"}));
  // The cancellation is caught inside the body, so the task itself still ends normally.
  EXPECT_TRUE(t.IsCompletedSuccessfully());
}

TEST_F(TweenTest, ThrowingSetterKillsTheTweenAndLogs) {
  int calls = 0;
  Tween t = Tween::To([] { return 0.f; },
                      [&](float) {
                        ++calls;
                        throw std::runtime_error("setter broke");
                      },
                      1.f, 1.0);
  Frames(5);
  // Five frames but one call: the first throw ends the tween, so the error is logged once and not
  // every frame.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{"Exception in tween: setter broke"}));
}

TEST_F(TweenTest, ThrowingCompletionCallbackStillResumesAwaitersAndLogs) {
  Tween t = MoveX(1.f, 0.1).OnComplete([] { throw std::runtime_error("callback broke"); });
  Task<> done = t.AwaitCompletion();
  Frames(10);
  EXPECT_EQ(x, 1.f);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(done.IsCompletedSuccessfully()) << "the tween reached its end";
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{"Exception in tween: callback broke"}));
}

TEST_F(TweenTest, BadArguments) {
  EXPECT_THROW(MoveX(1.f, -1.0), std::invalid_argument);
  EXPECT_THROW(Tween::To(std::function<float()>(), [](float) {}, 1.f, 1.0), std::invalid_argument);
}

TEST_F(TweenTest, SequenceRunsCallbacksAtTheirTimesAndTweensInTurn) {
  std::vector<std::string> events;
  auto at = [&](const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount())); };
  float y = 0.f;
  bool complete = false;
  // The timeline is x from 0 to 0.5 s, a gap to 0.75 s (frame 45), then y to 1.0 s (frame 60). The
  // inserted callback sits at 0.1 s (frame 6) and adds no length.
  Sequence s = Sequence::Create()
                   .Append(MoveX(1.f, 0.5).SetEase(Ease::Linear).OnComplete([&] { at("x"); }))
                   .AppendInterval(0.25)
                   .AppendCallback([&] { at("cb"); })
                   .Append(Tween::To([&] { return y; }, [&](float v) { y = v; }, 2.f, 0.25).SetEase(Ease::Linear))
                   .InsertCallback(0.1, [&] { at("early"); })
                   .OnComplete([&] { at("seq"); complete = true; });
  EXPECT_DOUBLE_EQ(s.Duration(), 1.0);
  Frames(15);
  EXPECT_NEAR(x, 0.5f, 1e-4f);
  EXPECT_EQ(y, 0.f);
  Frames(60);
  EXPECT_EQ(events, (std::vector<std::string>{"early@6", "x@30", "cb@45", "seq@60"}));
  EXPECT_EQ(x, 1.f);
  EXPECT_EQ(y, 2.f);
  EXPECT_TRUE(complete);
}

TEST_F(TweenTest, SecondTweenStartsFromTheValueTheFirstLeft) {
  Sequence::Create()
      .Append(MoveX(1.f, 0.25).SetEase(Ease::Linear))
      .Append(MoveX(3.f, 0.25).SetEase(Ease::Linear));
  Frames(15);
  EXPECT_NEAR(x, 1.f, 1e-5f);  // the first is done; the second may have begun in the same step
  Frames(8);  // not quite halfway through the second
  // 23 frames in, the second tween has done 8 of its 15. Starting from 1 it stands near 2.07;
  // starting from the 0 read at creation it would be 1.6.
  EXPECT_NEAR(x, 1.f + 2.f * 8.f / 15.f, 1e-3f);
  Frames(10);
  EXPECT_EQ(x, 3.f);
}

TEST_F(TweenTest, JoinPlaysAlongsideAndKillCompletesInOrder) {
  float y = 0.f;
  std::vector<std::string> order;
  Sequence s = Sequence::Create()
                   .Append(MoveX(1.f, 0.5))
                   .Join(Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.f, 0.5).SetEase(Ease::Linear))
                   .InsertCallback(0.4, [&] { order.push_back("a"); })
                   .AppendCallback([&] { order.push_back("b"); })
                   .OnComplete([&] { order.push_back("done"); });
  // Join starts its tween together with the appended one, so the length stays 0.5 s and does not
  // become 1.0.
  EXPECT_DOUBLE_EQ(s.Duration(), 0.5);
  Frames(15);
  EXPECT_NEAR(y, 0.5f, 1e-4f);
  EXPECT_GT(x, y) << "x eases out, y is linear";
  // Called at 0.25 s, so the callbacks at 0.4 s and 0.5 s are still due; completing runs them in
  // timeline order before the sequence's own.
  s.Kill(true);
  EXPECT_EQ(x, 1.f);
  EXPECT_EQ(y, 1.f);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "done"}));
}

TEST_F(TweenTest, KilledSequenceStopsItsTweensAndCallbacks) {
  int calls = 0;
  Sequence s = Sequence::Create().Append(MoveX(1.f, 0.5)).AppendCallback([&] { ++calls; });
  Frames(10);
  s.Kill();
  const float stopped = x;
  Frames(60);
  EXPECT_EQ(x, stopped);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(s.IsActive());
}

// However a sequence ends without completing, the tweens it drives end with it: they stop moving, are no
// longer active and their awaiters are cancelled rather than left waiting.
TEST_F(TweenTest, SequenceEndedAnyWayEndsItsTweens) {
  struct Case {
    const char* name;
    std::function<void(Sequence&, SceneObject& owner)> end;
  };
  const Case cases[] = {
      {"killed", [](Sequence& s, SceneObject&) { s.Kill(); }},
      {"its link destroyed", [](Sequence&, SceneObject& owner) { Engine::Destroy(owner); }},
      {"disposed", [](Sequence& s, SceneObject&) { s.AsDisposable().Dispose(); }},
      {"a callback of it threw",
       [](Sequence& s, SceneObject&) { s.InsertCallback(0.0, [] { throw std::runtime_error("cue broke"); }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    x = 0.f;
    auto& owner = engine().CreateObject("owner");
    Tween first = MoveX(1.f, 1.0);
    Tween joined = MoveX(2.f, 1.0);
    Sequence s = Sequence::Create().Append(first).Join(joined).SetLink(owner);
    Task<> firstDone = first.AwaitCompletion();
    Task<> joinedDone = joined.AwaitCompletion();
    Frames(3);
    c.end(s, owner);
    Frames(2);
    const float stopped = x;
    // Only 15 of the 60 frames have passed in total, so the tweens cannot have stopped by simply
    // finishing.
    Frames(10);
    EXPECT_EQ(x, stopped);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(joined.IsActive());
    EXPECT_TRUE(firstDone.IsCanceled());
    EXPECT_TRUE(joinedDone.IsCanceled());
  }
}

TEST(TweenWithoutEngine, NeedsAnEngine) {
  float v = 0.f;
  EXPECT_THROW(Tween::To([&] { return v; }, [&](float f) { v = f; }, 1.f, 1.0), std::logic_error);
  EXPECT_THROW(Sequence::Create(), std::logic_error);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A tween that ends and is let go gives its node back for the next tween of its value type: a highlight
// that starts a tween every frame reuses a handful of nodes; the tweens still run as before.
TEST_F(TweenTest, FinishedTweensLendTheirNodesToTheNext) {
  using Node = detail::TypedTween<float>;
  for (int i = 0; i < 3; ++i) MoveX(1.f, 0.05);  // handles dropped at once: the service holds them
  Frames(6);                                      // done, and released by the compaction
  const std::size_t pooled = Node::PooledCount();
  // At least, not exactly: the count belongs to the node type and may include nodes from earlier
  // tests.
  ASSERT_GE(pooled, 3u);
  for (int frame = 0; frame < 30; ++frame) {
    MoveX(static_cast<float>(frame), 0.05);
    Frames(1);
  }
  Frames(6);
  EXPECT_EQ(x, 29.f) << "the last tween reached its end value";
  // Thirty tweens, at most four alive at once: the free list grew by no more than that.
  EXPECT_GE(Node::PooledCount(), pooled);
  // Without reuse, thirty new nodes would have ended up in the pool.
  EXPECT_LE(Node::PooledCount(), pooled + 4);
}

}  // namespace
}  // namespace engine
