/*
 * Drives the gesture manager with simulated pointer input and checks what it publishes: taps,
 * holds, drags, swipes and two joysticks. The fixture builds a canvas with an input image and an
 * event system, then enables a configured `MInput`; tests press, move and release in screen
 * pixels, with frames run in between. Results are read from subscriptions or from the manager's
 * current values. Thresholds depend on the screen size, so it is chosen before the manager is
 * enabled, and the expected numbers follow from it. `Swipes` counts swipes by direction, while
 * `Trace` records the order in which outputs fire.
 */
#include "framework/modules/input/m_input.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/managers/managers.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace inputtest {

using corvane::MInput;
using engine::Input;
using engine::Vec2;

// A screen-covering input image on a canvas with an event system, and a gesture manager reading it.
class MInputTest : public corvane::testing::CorvaneTest {
 protected:
  // Input and screen are reached through static calls rather than through the test's engine, so a
  // pointer left down or an odd screen size could carry over into the next test.
  void SetUp() override { Input::Reset(); }
  void TearDown() override {
    Input::Reset();
    engine::Screen::Reset();
  }

  // `configure` sets the manager's settings before it is enabled.
  MInput& Make(int width, int height, const std::function<void(MInput&)>& configure = {}) {
    // Comes before the manager is enabled, because enabling scales the joystick distances by the
    // screen size.
    engine::Screen::SetSize(width, height);
    auto& canvas = engine().CreateObject("Canvas");
    canvas.ReplaceTransform(std::make_unique<engine::RectTransform>());
    canvas.SetLayer(5);
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    auto& surface = canvas.CreateChild("InputImage");
    surface.ReplaceTransform(std::make_unique<engine::RectTransform>());
    auto& image = surface.AddComponent<engine::Image>();
    image.rectTransform().Stretch();
    engine().CreateObject("EventSystem").AddComponent<engine::EventSystem>();

    // Built outside the scene so that the component is not enabled yet. `Adopt` enables it, and by
    // then the image and the settings from `configure` must be in place. Moving the pointer into
    // the scene does not move the object, so `input` stays valid.
    auto object = std::make_unique<engine::SceneObject>("MInput");
    auto& input = object->AddComponent<MInput>();
    input._inputImage = engine::Ref<engine::Image>(&image);
    if (configure) configure(input);
    engine().activeScene().Adopt(std::move(object));
    Frames(1);
    return input;
  }

  // The frame after the pointer call delivers the event, so callers can check the outputs as soon
  // as this returns.
  void Press(Vec2 p) {
    Input::PointerDown(p);
    Frames(1);
  }
  // Moves in `steps` equal steps, one frame each.
  void MoveBy(Vec2 from, Vec2 by, int steps) {
    // Starts at 1, so `from` itself is not sent: it must be where the pointer already is, or the
    // first step is larger than the others. From (200, 200) by (0, 100) in 4 steps the pointer
    // visits y = 225, 250, 275 and 300; the last factor is exactly 1.
    for (int i = 1; i <= steps; ++i) {
      Input::PointerMove(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
      Frames(1);
    }
  }
  void Release(Vec2 p) {
    Input::PointerUp(p);
    Frames(1);
  }
};

struct Counter {
  int n = 0;
  void operator()() { ++n; }
};

TEST_F(MInputTest, RegistersAndEveryPressIsATapOfOneHalf) {
  MInput& input = Make(1080, 1920);
  EXPECT_EQ(corvane::Managers::Resolve<MInput>(), &input);
  int taps = 0, left = 0, right = 0, holds = 0;
  std::vector<Vec2> positions;
  // Declared after the counters and the vector that the callbacks capture by reference, so it is
  // destroyed before them.
  engine::SubscriptionBag bag;
  bag += input.OnTap.Subscribe([&] { ++taps; });
  bag += input.OnLeftTap.Subscribe([&] { ++left; });
  bag += input.OnRightTap.Subscribe([&] { ++right; });
  bag += input.OnHoldStarted.Subscribe([&] { ++holds; });
  bag += input.OnTapWithPosition.Subscribe([&](const Vec2& p) { positions.push_back(p); });

  struct Case {
    float x;
    bool right;
  };
  // 540 is width / 2: still the left half.
  for (Case c : {Case{540.f, false}, Case{541.f, true}, Case{0.f, false}, Case{1079.f, true}}) {
    // The counters run on through all the cases, so each case compares against the values from
    // before its own press.
    int l = left, r = right;
    Press(Vec2(c.x, 800.f));
    Release(Vec2(c.x, 800.f));
    EXPECT_EQ(right - r, c.right ? 1 : 0) << c.x;
    EXPECT_EQ(left - l, c.right ? 0 : 1) << c.x;
  }
  // A press that becomes a drag is a tap too.
  Press(Vec2(100.f, 100.f));
  MoveBy(Vec2(100.f, 100.f), Vec2(300.f, 0.f), 5);
  Release(Vec2(400.f, 100.f));
  // Four clicks and one drag. Taps and holds both fire on the press, so whatever the pointer does
  // afterwards adds none.
  EXPECT_EQ(taps, 5);
  EXPECT_EQ(holds, 5);
  ASSERT_EQ(positions.size(), 5u);
  EXPECT_EQ(positions[1], Vec2(541.f, 800.f));
  // The drag ended at x = 400, but the tap carries the position of the press.
  EXPECT_EQ(positions[4], Vec2(100.f, 100.f));
}

TEST_F(MInputTest, HoldReportsItsDurationInGameTimeAndThePressedFlag) {
  MInput& input = Make(1080, 1920);
  std::vector<float> released;
  engine::SubscriptionBag bag;
  bag += input.OnHoldReleased.Subscribe([&](float d) { released.push_back(d); });
  EXPECT_FALSE(input.IsPressed.Value());
  Press(Vec2(300.f, 300.f));
  // Read straight after the frame that handled the press, with no frame in between, so it is the
  // time at which the hold began.
  const double pressedAt = engine::Time::time();
  EXPECT_TRUE(input.IsPressed.Value());
  Frames(30);
  EXPECT_TRUE(input.IsPressed.Value());
  Input::PointerUp(Vec2(300.f, 300.f));
  Frames(1);
  EXPECT_FALSE(input.IsPressed.Value());
  ASSERT_EQ(released.size(), 1u);
  // The hold spans the 30 waiting frames and the frame that handles the release. The tolerance
  // covers the reported duration being a float while the clock is a double.
  EXPECT_NEAR(released[0], engine::Time::time() - pressedAt, 1e-4);
  EXPECT_GT(released[0], 0.4f);
}

TEST_F(MInputTest, DragEventsCarryPositionsAndMovementFallsToZero) {
  MInput& input = Make(1080, 1920);
  std::vector<Vec2> begins, drags, ends, movement;
  engine::SubscriptionBag bag;
  bag += input.OnDragBegin.Subscribe([&](const Vec2& p) { begins.push_back(p); });
  bag += input.OnDrag.Subscribe([&](const Vec2& p) { drags.push_back(p); });
  bag += input.OnDragEnd.Subscribe([&](const Vec2& p) { ends.push_back(p); });

  Press(Vec2(200.f, 200.f));
  MoveBy(Vec2(200.f, 200.f), Vec2(0.f, 100.f), 4);  // steps of 25 px, past the drag threshold at once
  // The movement is the step of the latest drag event, not the 100 px covered since the press.
  EXPECT_EQ(input.CurrentPointerMovement.Value(), Vec2(0.f, 25.f));
  Frames(1);  // no drag event for more than 10 ms
  EXPECT_EQ(input.CurrentPointerMovement.Value(), Vec2(0.f));
  Input::PointerMove(Vec2(200.f, 330.f));
  Frames(1);
  // Measured from the last drag position, y = 300, although the value had dropped to zero in the
  // idle frame.
  EXPECT_EQ(input.CurrentPointerMovement.Value(), Vec2(0.f, 30.f));
  Release(Vec2(200.f, 330.f));
  EXPECT_EQ(input.CurrentPointerMovement.Value(), Vec2(0.f));

  // The drag begins at the first position past the threshold, not at the press at y = 200.
  EXPECT_EQ(begins, (std::vector<Vec2>{Vec2(200.f, 225.f)}));
  // The position that begins the drag is reported as a drag event too. Neither the idle frame nor
  // the release, which comes at an unchanged position, adds one.
  EXPECT_EQ(drags, (std::vector<Vec2>{Vec2(200.f, 225.f), Vec2(200.f, 250.f), Vec2(200.f, 275.f), Vec2(200.f, 300.f),
                                      Vec2(200.f, 330.f)}));
  EXPECT_EQ(ends, (std::vector<Vec2>{Vec2(200.f, 330.f)}));
}

// The callbacks capture `this`, so an instance must stay where it was constructed: a copy would
// leave them counting in the original.
struct Swipes {
  int up = 0, down = 0, left = 0, right = 0;
  engine::SubscriptionBag bag;
  explicit Swipes(MInput& in) {
    bag += in.OnSwipeUp.Subscribe([this] { ++up; });
    bag += in.OnSwipeDown.Subscribe([this] { ++down; });
    bag += in.OnSwipeLeft.Subscribe([this] { ++left; });
    bag += in.OnSwipeRight.Subscribe([this] { ++right; });
  }
};

TEST_F(MInputTest, FirstSwipeNeedsThirtyPercentOfTheWidthAndLaterOnesFortyFive) {
  MInput& input = Make(1080, 1920);
  Swipes s(input);
  // On a 1080 px wide screen 30% is 324 px and 45% is 486 px. Each `MoveBy` below starts where the
  // previous one ended, and no frame passes without movement, so no pause restarts the count.
  Press(Vec2(100.f, 900.f));
  // 40 px a frame: the first swipe at 460 (360 >= 324), not at 420 (320).
  MoveBy(Vec2(100.f, 900.f), Vec2(320.f, 0.f), 8);
  EXPECT_EQ(s.right, 0);
  MoveBy(Vec2(420.f, 900.f), Vec2(40.f, 0.f), 1);
  EXPECT_EQ(s.right, 1);
  // The next one needs 486 px from 460: not at 940 (480), at 980.
  MoveBy(Vec2(460.f, 900.f), Vec2(480.f, 0.f), 12);
  EXPECT_EQ(s.right, 1);
  MoveBy(Vec2(940.f, 900.f), Vec2(40.f, 0.f), 1);
  EXPECT_EQ(s.right, 2);
  // Turning back restarts counting at the current position with the first threshold.
  MoveBy(Vec2(980.f, 900.f), Vec2(-320.f, 0.f), 8);
  // Counted from the turning point at 980: 660 is 320 px away, just short of 324, and the next
  // step to 620 makes it 360.
  EXPECT_EQ(s.left, 0);
  MoveBy(Vec2(660.f, 900.f), Vec2(-40.f, 0.f), 1);
  EXPECT_EQ(s.left, 1);
  Release(Vec2(620.f, 900.f));
  EXPECT_EQ(s.up + s.down, 0);
}

TEST_F(MInputTest, VerticalSwipesAreMeasuredAgainstTheWidth) {
  MInput& input = Make(1080, 1920);
  Swipes s(input);
  Press(Vec2(500.f, 1500.f));
  // 30% of the height would be 576 px, so these 360 px would give no swipe if the height counted.
  // A falling y is a swipe down.
  MoveBy(Vec2(500.f, 1500.f), Vec2(0.f, -360.f), 9);  // 324 px of a 1080 wide screen
  EXPECT_EQ(s.down, 1);
  EXPECT_EQ(s.left + s.right + s.up, 0);
}

TEST_F(MInputTest, APauseRestartsTheSwipeAtTheCurrentPosition) {
  MInput& input = Make(1080, 1920);
  Swipes s(input);
  Press(Vec2(100.f, 900.f));
  // 200 px is short of the 324 needed, so the swipe is still open when the pause begins.
  MoveBy(Vec2(100.f, 900.f), Vec2(200.f, 0.f), 5);
  Frames(40);  // still for more than the 0.5 s look-back
  // 360 px from the press, but only 160 from where the pointer rested.
  MoveBy(Vec2(300.f, 900.f), Vec2(160.f, 0.f), 4);
  EXPECT_EQ(s.right, 0);
  // The look-back still holds the resting point for 0.5 s, so the first two steps (less than 100 px
  // from it) restart the swipe again: it now starts at 380 and needs 704.
  MoveBy(Vec2(460.f, 900.f), Vec2(240.f, 0.f), 6);
  // At 700 the pointer is 400 px from its resting point, which would be enough, but only 320 px
  // from the restarted origin at 380. The step to 740 makes it 360.
  EXPECT_EQ(s.right, 0);
  MoveBy(Vec2(700.f, 900.f), Vec2(40.f, 0.f), 1);
  EXPECT_EQ(s.right, 1);
}

TEST_F(MInputTest, SensitivityOneMakesEveryDragEventASwipe) {
  MInput& input = Make(1080, 1920, [](MInput& in) {
    // Both settings are needed: this one governs the first swipe, the second one those that follow
    // in the same direction. With only the first set, the later 25 px steps would fall far short
    // of their own threshold.
    in._horizontalSwipeSensitivity = 1.f;
    in._secondHorizontalSwipeSensitivity = 1.f;
  });
  Swipes s(input);
  Press(Vec2(100.f, 900.f));
  MoveBy(Vec2(100.f, 900.f), Vec2(150.f, 0.f), 6);
  EXPECT_EQ(s.right, 6);
}

TEST_F(MInputTest, JoystickDistancesScaleByTheRatioOfScreenAreas) {
  MInput& input = Make(1280, 720);
  // The factor is 921,600 / 2,073,600 pixels, about 0.444, and not the ratio of the widths, 0.667.
  // The maximum distance of 150 therefore becomes about 66.7 px and the anchor's 180 becomes 80
  // px.
  const float k = 1280.f * 720.f / (1920.f * 1080.f);
  EXPECT_NEAR(k, 0.4444f, 1e-4f);
  EXPECT_FLOAT_EQ(input._sJoystickMinInputDistanceFromAnchor, 10.f * k);
  EXPECT_FLOAT_EQ(input._sJoystickMaxInputDistanceFromAnchor, 150.f * k);
  EXPECT_FLOAT_EQ(input._dJoystickMinInputDistanceFromAnchor, 10.f * k);
  EXPECT_FLOAT_EQ(input._dJoystickMaxInputDistanceFromAnchor, 150.f * k);
  EXPECT_FLOAT_EQ(input._anchorPointMaxDistance, 180.f * k);
  EXPECT_FLOAT_EQ(input._anchorPointVelocity, 7.f * k);
}

TEST_F(MInputTest, JoystickDistancesAreRescaledOnlyOnceWhateverTheNumberOfEnables) {
  MInput& input = Make(1280, 720);
  const float k = 1280.f * 720.f / (1920.f * 1080.f);
  // A 50 px drag shows a repeated scaling in the output as well as in the fields. Scaled once, the
  // limits are about 4.4 and 66.7 px and the vector is (50 - 4.4) / (66.7 - 4.4), about 0.73.
  // Scaled twice, the maximum would be about 29.6 px and the vector would saturate at 1.
  auto staticVectorOfAShortDrag = [&] {
    Press(Vec2(100.f, 100.f));
    MoveBy(Vec2(100.f, 100.f), Vec2(50.f, 0.f), 1);
    Vec2 v = input.CurrentStaticJoystickInput.Value();
    Release(Vec2(150.f, 100.f));
    return v;
  };
  const Vec2 before = staticVectorOfAShortDrag();
  EXPECT_GT(before.x, 0.f);
  EXPECT_LT(before.x, 1.f);  // between the dead zone and the saturation
  // Each round goes through enabling again. Scaling the fields in place each time would leave 150
  // at about 13 px after these two rounds.
  for (int i = 0; i < 2; ++i) {
    input.SetEnabled(false);
    input.SetEnabled(true);
  }
  EXPECT_FLOAT_EQ(input._sJoystickMinInputDistanceFromAnchor, 10.f * k);
  EXPECT_FLOAT_EQ(input._sJoystickMaxInputDistanceFromAnchor, 150.f * k);
  EXPECT_FLOAT_EQ(input._dJoystickMinInputDistanceFromAnchor, 10.f * k);
  EXPECT_FLOAT_EQ(input._dJoystickMaxInputDistanceFromAnchor, 150.f * k);
  EXPECT_FLOAT_EQ(input._anchorPointMaxDistance, 180.f * k);
  EXPECT_FLOAT_EQ(input._anchorPointVelocity, 7.f * k);
  const Vec2 after = staticVectorOfAShortDrag();
  EXPECT_FLOAT_EQ(after.x, before.x);
  EXPECT_FLOAT_EQ(after.y, before.y);
}

TEST_F(MInputTest, JoystickVectorHasADeadZoneAndSaturates) {
  struct Case {
    Vec2 pointer;
    Vec2 expected;
  };
  // The length grows linearly from 0 at the minimum distance to 1 at the maximum: 80 px gives (80
  // - 10) / (150 - 10) = 0.5. At exactly 10 px it is still zero, and 400 px is cut to length 1
  // with its direction kept.
  for (Case c : {Case{Vec2(5.f, 0.f), Vec2(0.f)}, Case{Vec2(10.f, 0.f), Vec2(0.f)}, Case{Vec2(0.f, 80.f), Vec2(0.f, 0.5f)},
                 Case{Vec2(-400.f, 0.f), Vec2(-1.f, 0.f)}}) {
    Vec2 v = MInput::JoystickVector(Vec2(0.f), c.pointer, 10.f, 150.f);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
  }
}

TEST_F(MInputTest, StaticJoystickKeepsItsVectorAfterReleaseTheDynamicOneDropsIt) {
  MInput& input = Make(1920, 1080);  // factor 1
  Press(Vec2(500.f, 500.f));
  EXPECT_EQ(input.StaticJoystickInputStartPoint.Value(), Vec2(500.f, 500.f));
  EXPECT_EQ(input.DynamicJoystickInputStartPoint.Value(), Vec2(500.f, 500.f));
  // Without a preset anchor the press only sets the start point; the joystick becomes active when
  // the drag begins.
  EXPECT_FALSE(input.StaticJoystickInputActive.Value());
  MoveBy(Vec2(500.f, 500.f), Vec2(80.f, 0.f), 4);
  EXPECT_TRUE(input.StaticJoystickInputActive.Value());
  EXPECT_TRUE(input.DynamicJoystickInputActive.Value());
  EXPECT_NEAR(input.CurrentStaticJoystickInput.Value().x, 0.5f, 1e-5f);
  EXPECT_NEAR(input.CurrentDynamicJoystickInput.Value().x, 0.5f, 1e-5f);
  Release(Vec2(580.f, 500.f));
  EXPECT_FALSE(input.StaticJoystickInputActive.Value());
  EXPECT_FALSE(input.DynamicJoystickInputActive.Value());
  // The static vector keeps its last value after the release, so a consumer has to look at
  // `StaticJoystickInputActive` to know whether it still applies.
  EXPECT_NEAR(input.CurrentStaticJoystickInput.Value().x, 0.5f, 1e-5f);
  EXPECT_EQ(input.CurrentDynamicJoystickInput.Value(), Vec2(0.f));
}

TEST_F(MInputTest, DynamicAnchorFollowsSmoothlyOrJumps) {
  {
    MInput& input = Make(1920, 1080);
    Press(Vec2(100.f, 500.f));
    MoveBy(Vec2(100.f, 500.f), Vec2(300.f, 0.f), 3);  // 300 > 180 from the anchor
    float before = input.DynamicJoystickInputStartPoint.Value().x;
    Frames(3);
    float after = input.DynamicJoystickInputStartPoint.Value().x;
    // The tolerance of one 7 px step allows for one frame of anchor movement more or less within
    // the three frames.
    EXPECT_NEAR(after - before, 7.f * 3.f, 7.f + 1e-3f);  // 7 px a frame while further than 180
    EXPECT_GT(after, before);
    // More than enough to settle: at most 120 px of excess distance at 7 px a frame takes about 18
    // frames.
    Frames(60);
    // The anchor moves in steps of 7 px, so it comes to rest within one step of the 180 px limit
    // and not exactly on it.
    EXPECT_NEAR(400.f - input.DynamicJoystickInputStartPoint.Value().x, 180.f, 7.f);
    Release(Vec2(400.f, 500.f));
  }
  // The reference from the block above is out of scope, so the manager is looked up in the
  // registry. It is destroyed at once so that the next `Make` registers its own in its place.
  MInput& jumping = *corvane::Managers::Resolve<MInput>();
  engine::Engine::DestroyNow(jumping.gameObject());
  MInput& input = Make(1920, 1080, [](MInput& in) { in._useSmoothAnchorMovement = false; });
  Press(Vec2(100.f, 500.f));
  // At 200 the pointer is 100 px from the anchor, within the limit of 180, so the anchor stays at
  // 100 for the first step.
  MoveBy(Vec2(100.f, 500.f), Vec2(300.f, 0.f), 3);
  // At 300 the pointer is 200 px from the anchor: the anchor jumps to 90 px behind it (210); at 400 it is
  // 190 px away and jumps again.
  EXPECT_FLOAT_EQ(input.DynamicJoystickInputStartPoint.Value().x, 400.f - 90.f);
  Release(Vec2(400.f, 500.f));
}

TEST_F(MInputTest, PresetAnchorUsesTheRectPositionAndThePressForActivity) {
  engine::RectTransform* anchorRect = nullptr;
  auto& holder = engine().CreateObject("Anchor");
  // The cast holds because the transform returned is the `RectTransform` just passed in.
  anchorRect = static_cast<engine::RectTransform*>(&holder.ReplaceTransform(std::make_unique<engine::RectTransform>()));
  anchorRect->SetAnchoredPosition(Vec2(200.f, 200.f));
  MInput& input = Make(1920, 1080, [&](MInput& in) {
    in._usePresetAnchorPosition = true;
    in._presetAnchor = engine::Ref<engine::RectTransform>(anchorRect);
  });
  EXPECT_TRUE(input.StaticJoystickUsePresetAnchorPosition());
  // Known before any press: with a preset anchor the start point comes from the rect when the
  // manager is enabled.
  EXPECT_EQ(input.StaticJoystickInputStartPoint.Value(), Vec2(200.f, 200.f));
  Press(Vec2(300.f, 200.f));
  EXPECT_TRUE(input.StaticJoystickInputActive.Value());
  // The press alone gives a vector, since it lies 100 px from the fixed anchor: (100 - 10) / (150
  // - 10). Without the preset the press would be the start point itself and the vector zero.
  EXPECT_NEAR(input.CurrentStaticJoystickInput.Value().x, 90.f / 140.f, 1e-5f);
  Release(Vec2(300.f, 200.f));
  EXPECT_FALSE(input.StaticJoystickInputActive.Value());
}

// Every output of the manager, by name, in the order it fires (values only when they change).
struct Trace {
  std::vector<std::string> lines;
  engine::SubscriptionBag bag;
  // The outputs are separate streams, so the order of these subscriptions does not shape the
  // trace; the order in which the manager fires does. The callbacks capture `this`, so a `Trace`
  // must not be copied or moved.
  explicit Trace(MInput& in) {
    auto command = [this](engine::CommandStream<>& s, const char* name) {
      bag += s.Subscribe([this, name] { lines.push_back(name); });
    };
    // The generic callback ignores its argument, so one helper serves the outputs that carry a
    // float and those that carry a position.
    auto withValue = [this](auto& s, const char* name) {
      bag += s.Subscribe([this, name](const auto&) { lines.push_back(name); });
    };
    auto value = [this](auto& v, const char* name) {
      // Subscribing to a value delivers the current one at once; skipping it keeps the trace empty
      // until something changes.
      bag += v.Skip(1).Subscribe([this, name](const auto&) { lines.push_back(name); });
    };
    command(in.OnTap, "OnTap");
    command(in.OnLeftTap, "OnLeftTap");
    command(in.OnRightTap, "OnRightTap");
    withValue(in.OnTapWithPosition, "OnTapWithPosition");
    command(in.OnSwipeUp, "OnSwipeUp");
    command(in.OnSwipeDown, "OnSwipeDown");
    command(in.OnSwipeLeft, "OnSwipeLeft");
    command(in.OnSwipeRight, "OnSwipeRight");
    command(in.OnHoldStarted, "OnHoldStarted");
    withValue(in.OnHoldReleased, "OnHoldReleased");
    value(in.IsPressed, "IsPressed");
    value(in.CurrentPointerMovement, "CurrentPointerMovement");
    value(in.StaticJoystickInputActive, "StaticJoystickInputActive");
    value(in.StaticJoystickInputStartPoint, "StaticJoystickInputStartPoint");
    value(in.CurrentStaticJoystickInput, "CurrentStaticJoystickInput");
    value(in.DynamicJoystickInputActive, "DynamicJoystickInputActive");
    value(in.DynamicJoystickInputStartPoint, "DynamicJoystickInputStartPoint");
    value(in.CurrentDynamicJoystickInput, "CurrentDynamicJoystickInput");
    withValue(in.OnDragBegin, "OnDragBegin");
    withValue(in.OnDrag, "OnDrag");
    withValue(in.OnDragEnd, "OnDragEnd");
  }
  // Empties the list as it returns it, so each call covers only what fired since the last one.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Consumers of several outputs see them in one fixed order within each pointer event: a press, the begin
// of a drag with its first drag event, one more drag event, and the release in the frame of a last drag
// event, in both static-joystick modes. Every drag event is a horizontal swipe here (sensitivity 1).
TEST_F(MInputTest, EachPointerEventFiresTheOutputsInOneOrder) {
  using Lines = std::vector<std::string>;
  struct Case {
    bool presetAnchor;
    Lines press, beginAndDrag, drag, dragAndRelease;
  };
  // The modes differ at the press: a free static joystick only moves its start point, a preset one
  // already has a vector and becomes active. On release they differ in whether the static joystick
  // or the pointer movement changes first. `CurrentStaticJoystickInput` does not appear again
  // after the release in either mode, because that vector is kept.
  const Case cases[] = {
      {false,
       {"OnHoldStarted", "IsPressed", "OnTap", "OnTapWithPosition", "OnLeftTap", "StaticJoystickInputStartPoint",
        "DynamicJoystickInputStartPoint"},
       {"StaticJoystickInputActive", "DynamicJoystickInputActive", "OnDragBegin", "OnSwipeRight",
        "CurrentStaticJoystickInput", "CurrentPointerMovement", "CurrentDynamicJoystickInput", "OnDrag"},
       {"OnSwipeRight", "CurrentStaticJoystickInput", "CurrentPointerMovement", "CurrentDynamicJoystickInput",
        "OnDrag"},
       {"OnSwipeRight", "CurrentStaticJoystickInput", "CurrentPointerMovement", "CurrentDynamicJoystickInput",
        "OnDrag", "OnHoldReleased", "IsPressed", "CurrentPointerMovement", "StaticJoystickInputActive",
        "CurrentDynamicJoystickInput", "DynamicJoystickInputActive", "OnDragEnd"}},
      {true,
       {"OnHoldStarted", "IsPressed", "OnTap", "OnTapWithPosition", "OnLeftTap", "CurrentStaticJoystickInput",
        "StaticJoystickInputActive", "DynamicJoystickInputStartPoint"},
       {"DynamicJoystickInputActive", "OnDragBegin", "OnSwipeRight", "CurrentStaticJoystickInput",
        "CurrentPointerMovement", "CurrentDynamicJoystickInput", "OnDrag"},
       {"OnSwipeRight", "CurrentStaticJoystickInput", "CurrentPointerMovement", "CurrentDynamicJoystickInput",
        "OnDrag"},
       {"OnSwipeRight", "CurrentStaticJoystickInput", "CurrentPointerMovement", "CurrentDynamicJoystickInput",
        "OnDrag", "OnHoldReleased", "IsPressed", "StaticJoystickInputActive", "CurrentPointerMovement",
        "CurrentDynamicJoystickInput", "DynamicJoystickInputActive", "OnDragEnd"}},
  };
  for (const Case& c : cases) {
    auto& anchor = engine().CreateObject("Anchor");
    auto& rect =
        static_cast<engine::RectTransform&>(anchor.ReplaceTransform(std::make_unique<engine::RectTransform>()));
    // Far from the pointer, so in preset mode the vector has length 1 throughout and only its
    // direction can change. Being off the drag's line in y makes the direction change with each
    // step; an anchor at y = 500 would give (1, 0) every time and no output.
    rect.SetAnchoredPosition(Vec2(10.f, 10.f));
    MInput& input = Make(1920, 1080, [&](MInput& in) {
      in._horizontalSwipeSensitivity = 1.f;
      in._secondHorizontalSwipeSensitivity = 1.f;
      in._usePresetAnchorPosition = c.presetAnchor;
      in._presetAnchor = engine::Ref<engine::RectTransform>(&rect);
    });
    Trace trace(input);
    Press(Vec2(500.f, 500.f));
    EXPECT_EQ(trace.Take(), c.press) << c.presetAnchor;
    // 30 px is past the 10 px dead zone, so both vectors change. The whole drag reaches 120 px,
    // below the 180 px at which the dynamic anchor would start to follow and add its own lines.
    MoveBy(Vec2(500.f, 500.f), Vec2(30.f, 0.f), 1);
    EXPECT_EQ(trace.Take(), c.beginAndDrag) << c.presetAnchor;
    MoveBy(Vec2(530.f, 500.f), Vec2(40.f, 0.f), 1);  // another movement than the first: it changes
    EXPECT_EQ(trace.Take(), c.drag) << c.presetAnchor;
    // No frame runs between this move and the release, so one frame handles both. The movement
    // therefore changes twice, to 50 px and then to zero.
    Input::PointerMove(Vec2(620.f, 500.f));
    Release(Vec2(620.f, 500.f));
    EXPECT_EQ(trace.Take(), c.dragAndRelease) << c.presetAnchor;
    engine::Engine::DestroyNow(input.gameObject());
    engine::Engine::DestroyNow(anchor);
  }
}

// A consumer that switches the manager off in the middle of an event ends that event for the gestures
// after its own: the tap still finishes, the joysticks that come after it in the order hear nothing.
TEST_F(MInputTest, AManagerSwitchedOffByAConsumerFiresNothingMoreForThatEvent) {
  MInput& input = Make(1920, 1080);
  Trace trace(input);
  engine::SubscriptionBag bag;
  // Subscribed after the trace, which therefore has `OnTap` on record before the manager goes off.
  bag += input.OnTap.Subscribe([&] { input.SetEnabled(false); });
  Press(Vec2(500.f, 500.f));
  EXPECT_EQ(trace.Take(),
            (std::vector<std::string>{"OnHoldStarted", "IsPressed", "OnTap", "OnTapWithPosition", "OnLeftTap"}));
  // Not even the hold that was already started reports its release.
  Release(Vec2(500.f, 500.f));
  EXPECT_EQ(trace.Take(), std::vector<std::string>{});
}

TEST_F(MInputTest, ADisabledManagerStopsListening) {
  MInput& input = Make(1080, 1920);
  int drags = 0;
  engine::SubscriptionBag bag;
  // Stays subscribed to the end, so an unchanged count means that the manager stopped firing, not
  // that nobody was listening.
  bag += input.OnDrag.Subscribe([&](const Vec2&) { ++drags; });
  Press(Vec2(100.f, 100.f));
  MoveBy(Vec2(100.f, 100.f), Vec2(100.f, 0.f), 2);
  EXPECT_EQ(drags, 2);
  // Deactivating the object works like disabling the component, and also takes the manager out of
  // the registry.
  input.gameObject().SetActive(false);
  EXPECT_EQ(corvane::Managers::Resolve<MInput>(), nullptr);
  MoveBy(Vec2(200.f, 100.f), Vec2(100.f, 0.f), 2);
  Frames(40);  // the pending swipe checks are gone with the bags
  Release(Vec2(300.f, 100.f));
  EXPECT_EQ(drags, 2);
}

TEST_F(MInputTest, WithoutAnInputImageTheManagerSaysSoAndStillRegisters) {
  // Built by hand because `Make` always assigns an image.
  auto object = std::make_unique<engine::SceneObject>("MInput");
  auto& input = object->AddComponent<MInput>();
  // Adopting the object enables the manager at once, so the error is in the log without a frame
  // having run.
  engine().activeScene().Adopt(std::move(object));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "<b>[MInput]:</b> Input image is not set: no gesture will be recognised."));
  EXPECT_EQ(corvane::Managers::Resolve<MInput>(), &input);
}

}  // namespace inputtest
