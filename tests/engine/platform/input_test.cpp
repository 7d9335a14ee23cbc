#include "engine/platform/input.hpp"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

// The queue and the pointers down belong to the engine run: each test starts a fresh one.
class InputTest : public ::testing::Test {
 protected:
  Engine engine_;
};

TEST_F(InputTest, DeltasComeFromThePointersLastPositionWhateverTheCallerSays) {
  Input::Push({PointerPhase::Down, 0, Vec2(10, 10), Vec2(99, 99)});
  Input::Push({PointerPhase::Move, 0, Vec2(15, 30), Vec2(0, 0)});
  Input::Push({PointerPhase::Up, 0, Vec2(20, 30), Vec2(0, 0)});
  auto events = Input::TakeEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].delta, Vec2(0, 0));
  EXPECT_EQ(events[1].delta, Vec2(5, 20));
  EXPECT_EQ(events[2].delta, Vec2(5, 0));
  EXPECT_EQ(Input::pointerCount(), 0);
  EXPECT_TRUE(Input::TakeEvents().empty());
}

TEST_F(InputTest, DropsWhatNoPressedPointerExplains) {
  EXPECT_FALSE(Input::PointerMove(Vec2(5, 5)));  // mouse hover: tracked, not queued
  EXPECT_EQ(Input::lastPosition(), Vec2(5, 5));
  EXPECT_FALSE(Input::PointerUp(Vec2(5, 5), 3));  // a finger that never touched
  EXPECT_TRUE(Input::PointerDown(Vec2(1, 1), 0));
  EXPECT_FALSE(Input::PointerDown(Vec2(1, 1), 0));  // duplicate down
  EXPECT_EQ(Input::pendingCount(), 1u);
}

TEST_F(InputTest, SwitchingMultiTouchOffCancelsAllButTheFirstPointer) {
  Input::PointerDown(Vec2(1, 1), 0);
  Input::PointerDown(Vec2(2, 2), 1);
  Input::TakeEvents();
  Input::SetMultiTouchEnabled(false);
  auto events = Input::TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, PointerPhase::Cancel);
  EXPECT_EQ(events[0].pointerId, 1);
  EXPECT_TRUE(Input::IsDown(0));
  EXPECT_FALSE(Input::IsDown(1));
  Input::CancelAll();
  EXPECT_EQ(Input::pointerCount(), 0);
}

TEST_F(InputTest, AnUnreadQueueKeepsTheNewestEvents) {
  Input::PointerDown(Vec2(0, 0));
  for (std::size_t i = 0; i < Input::kMaxQueued + 10; ++i) Input::PointerMove(Vec2(static_cast<float>(i + 1), 0));
  auto events = Input::TakeEvents();
  ASSERT_EQ(events.size(), Input::kMaxQueued);
  EXPECT_EQ(events.back().position.x, static_cast<float>(Input::kMaxQueued + 10));
}

using InputFramesTest = testing::EngineTest;

TEST_F(InputFramesTest, EventsNobodyTookByTheNextFrameAreDroppedButPointersStayDown) {
  // Pushed between frames: the next frame's Input stage still takes them.
  Input::PointerDown(Vec2(1, 1), 0);
  Frames(1);
  Input::PointerMove(Vec2(2, 1), 0);
  ASSERT_EQ(Input::TakeEvents().size(), 2u);
  // A frame went by without anyone taking them: gone.
  Input::PointerUp(Vec2(2, 1), 0);
  Input::PointerDown(Vec2(5, 5), 1);
  Frames(2);
  EXPECT_EQ(Input::pendingCount(), 0u);
  EXPECT_TRUE(Input::TakeEvents().empty());
  // Finger 1 is still down: its move and up are accepted, with deltas from where it went down.
  EXPECT_TRUE(Input::IsDown(1));
  EXPECT_TRUE(Input::PointerMove(Vec2(6, 5), 1));
  EXPECT_TRUE(Input::PointerUp(Vec2(6, 7), 1));
  auto events = Input::TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].delta, Vec2(1, 0));
  EXPECT_EQ(events[1].phase, PointerPhase::Up);
  EXPECT_EQ(Input::pointerCount(), 0);
}

TEST(InputRunsTest, EventsQueuedUnderAnEarlierEngineAreDropped) {
  {
    Engine earlier;
    earlier.RunFrames(5);
    Input::PointerDown(Vec2(1, 1));
    Input::PointerUp(Vec2(1, 1));
  }
  Engine next;  // counts its frames from zero
  next.Step();
  EXPECT_TRUE(Input::TakeEvents().empty());
}

}  // namespace
}  // namespace engine
