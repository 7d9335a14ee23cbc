#include "game/ui/uip_joystick.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/ui/kit/ui_element_joystick.hpp"
#include "tests/game/ui/screens_fixture.hpp"

namespace gametest {
namespace {

class JoystickPanelTest : public ScreensTest {
 protected:
  // The shipped joystick panel (or a variant), shown over the gesture input.
  game::UIElementJoystick& ShowJoystick(engine::AssetRef<engine::Template> panel,
                                        const std::function<void(corvane::MInput&)>& inputSetup = {}) {
    corvane::UIManager& ui = MakeScreens({std::move(panel)}, inputSetup);
    ui.DisplayPanel<game::UIPJoystick>().Forget();
    Frames(1);
    return *Entity<game::UIPJoystick>().JoystickElement();
  }
  engine::AssetRef<engine::Template> StaticVariant() {
    return Variant("ui/joystick_panel.prefab.json",
                   {{"", {{"components", {{{"type", "game::UIPJoystick"}, {"_dynamicVariant", false}}}}}}});
  }
  // Where the base's pivot is on the screen, in pixels.
  static engine::Vec2 BaseOnScreen(game::UIElementJoystick& j) {
    const engine::Vec3 p = j.Base()->position();
    return {p.x, p.y};
  }
  static engine::Vec2 HandleOffset(game::UIElementJoystick& j) {
    const engine::Vec3 p = j.Handle()->localPosition();
    return {p.x, p.y};
  }
  // Half the handle zone's height: a full deflection moves the handle this far.
  static float Reach(game::UIElementJoystick& j) {
    return Child(j.gameObject(), "Base/HandleZone").transformAs<engine::RectTransform>()->rect().height * 0.5f;
  }
};

void ExpectNear(engine::Vec2 actual, engine::Vec2 expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Dynamic: invisible until a drag starts, then under the finger's press point at any canvas scale, the
// base following the anchor as it creeps after a far finger, the handle showing the deflection, and
// gone on release.
TEST_F(JoystickPanelTest, TheDynamicJoystickAppearsUnderTheFingerFollowsTheAnchorAndGoesOnRelease) {
  game::UIElementJoystick& joystick = ShowJoystick(Shipped("ui/joystick_panel.prefab.json"));
  EXPECT_FALSE(joystick.IsShown());
  const engine::Vec2 down{100.f, 200.f};
  Press(down);
  EXPECT_FALSE(joystick.IsShown()) << "a press alone is no joystick gesture";
  MoveTo(down + engine::Vec2(40.f, 0.f));
  ASSERT_TRUE(joystick.IsShown());
  ExpectNear(BaseOnScreen(joystick), down);
  const engine::Vec2 stick = input().CurrentDynamicJoystickInput.Value();
  EXPECT_GT(stick.x, 0.f);
  ExpectNear(HandleOffset(joystick), stick * Reach(joystick));

  MoveTo(down + engine::Vec2(300.f, 0.f));
  Frames(20);
  const engine::Vec2 anchor = input().DynamicJoystickInputStartPoint.Value();
  EXPECT_GT(anchor.x, down.x + 20.f) << "the anchor crept after the finger";
  ExpectNear(BaseOnScreen(joystick), anchor);

  Release(down + engine::Vec2(300.f, 0.f));
  EXPECT_FALSE(joystick.IsShown());
}

// On a preset anchor: visible as soon as the panel shows, before any touch, at the preset's anchored
// position; the handle snaps back to the centre on release although the input keeps its last vector.
TEST_F(JoystickPanelTest, TheFixedJoystickShowsAtOnceAndCentresItsHandleOnRelease) {
  game::UIElementJoystick& joystick = ShowJoystick(StaticVariant(), [this](corvane::MInput& m) {
    auto& preset = engine().CreateObject("PresetAnchor");
    preset.ReplaceTransform(std::make_unique<engine::RectTransform>());
    preset.transformAs<engine::RectTransform>()->SetAnchoredPosition({270.f, 300.f});
    m._usePresetAnchorPosition = true;
    m._presetAnchor = engine::Ref<engine::RectTransform>(preset.transformAs<engine::RectTransform>());
  });
  ASSERT_TRUE(joystick.IsShown());
  EXPECT_EQ(joystick.Base()->anchoredPosition(), engine::Vec2(270.f, 300.f));

  Press({280.f, 300.f});
  MoveTo({320.f, 300.f});
  EXPECT_GT(HandleOffset(joystick).x, 0.f);
  Release({320.f, 300.f});
  EXPECT_NE(input().CurrentStaticJoystickInput.Value(), engine::Vec2(0.f));
  EXPECT_EQ(HandleOffset(joystick), engine::Vec2(0.f));
  EXPECT_TRUE(joystick.IsShown()) << "it stays while the panel shows";
  EXPECT_EQ(joystick.Base()->anchoredPosition(), engine::Vec2(270.f, 300.f)) << "never moved";
}

// On first touch: visible only while the static joystick gesture is active, at its start point.
TEST_F(JoystickPanelTest, TheFirstTouchJoystickShowsOnlyWhileTheGestureLasts) {
  game::UIElementJoystick& joystick = ShowJoystick(StaticVariant());
  EXPECT_FALSE(joystick.IsShown());
  const engine::Vec2 down{400.f, 500.f};
  Press(down);
  EXPECT_FALSE(joystick.IsShown());
  MoveTo(down + engine::Vec2(0.f, -30.f));
  ASSERT_TRUE(joystick.IsShown());
  ExpectNear(BaseOnScreen(joystick), down);
  EXPECT_LT(HandleOffset(joystick).y, 0.f);
  Release(down + engine::Vec2(0.f, -30.f));
  EXPECT_FALSE(joystick.IsShown());
}

// Hidden, the panel follows nothing; shown again, it reflects the input of that moment at once.
TEST_F(JoystickPanelTest, AHiddenPanelFollowsNothingAndShowsTheInputOfTheMomentAgain) {
  game::UIElementJoystick& joystick = ShowJoystick(Shipped("ui/joystick_panel.prefab.json"));
  auto& panel = Entity<game::UIPJoystick>();
  Press({100.f, 100.f});
  MoveTo({140.f, 100.f});
  ASSERT_TRUE(joystick.IsShown());
  panel.Hide(false).Forget();
  Frames(1);
  EXPECT_EQ(panel.ShowtimeDisposables().Count(), 0u);
  const engine::Vec2 kept = joystick.Base()->anchoredPosition();
  MoveTo({440.f, 100.f});
  Frames(20);
  EXPECT_EQ(joystick.Base()->anchoredPosition(), kept) << "the anchor moved on, the hidden graphic did not";

  panel.Display().Forget();
  Frames(1);
  EXPECT_TRUE(joystick.IsShown()) << "the drag still goes on";
  ExpectNear(BaseOnScreen(joystick), input().DynamicJoystickInputStartPoint.Value());
  Release({440.f, 100.f});
  EXPECT_FALSE(joystick.IsShown());
}

// A full deflection to the right puts the handle half the handle zone's height right of the centre.
TEST_F(JoystickPanelTest, AFullDeflectionReachesHalfTheHandleZone) {
  game::UIElementJoystick& joystick = ShowJoystick(Shipped("ui/joystick_panel.prefab.json"));
  joystick.SetHandle({1.f, 0.f});
  EXPECT_EQ(joystick.Handle()->localPosition(), engine::Vec3(Reach(joystick), 0.f, 0.f));
  EXPECT_GT(Reach(joystick), 0.f);
}

}  // namespace
}  // namespace gametest
