#include "game/ui/kit/ui_button.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/event_system.hpp"
#include "game/ui/kit/ui_button_pressed_transition.hpp"
#include "game/ui/kit/ui_button_scale_transition.hpp"
#include "tests/game/ui/screens_fixture.hpp"

namespace gametest {
namespace {

using nlohmann::json;

// The older kit's button on a canvas of its own, built from content and pressed through the event
// system as a finger would.
class UIButtonTest : public ScreensTest {
 protected:
  UIButtonTest() {
    engine().CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    canvas_ = &engine().CreateObject("Canvas");
    canvas_->ReplaceTransform(std::make_unique<engine::RectTransform>());
    canvas_->AddComponent<engine::Canvas>();
    canvas_->AddComponent<engine::CanvasScaler>();
  }

  // A 400 x 200 button in the middle of the screen, resting at `scale`, with `transition` (a component
  // in content form) and a face below it.
  game::UIButton& MakeButton(float scale, const json& transition) {
    json doc = {{"name", "Button"},
                {"rectTransform", {{"sizeDelta", {400, 200}}}},
                {"transform", {{"scale", {scale, scale, scale}}}},
                {"components", {{{"type", "engine::Image"}}, {{"type", "game::UIButton"}}, transition}},
                {"children", {{{"name", "Face"}, {"rectTransform", {{"anchoredPosition", {5, 20}}}}}}}};
    engine::SceneObject& object = canvas_->AddChild(Compile(doc)->Build());
    auto& button = *object.GetComponent<game::UIButton>();
    button.onClick.AddListener([this] { ++clicks_; });
    Frames(1);  // the canvas lays out: the button is where a finger sees it
    return button;
  }
  game::UIButton& MakeScaleButton(float scale) { return MakeButton(scale, {{"type", "game::UIButtonScaleTransition"}}); }
  static engine::RectTransform& Rect(game::UIButton& b) { return *b.gameObject().transformAs<engine::RectTransform>(); }
  static engine::RectTransform& Face(game::UIButton& b) { return *Child(b.gameObject(), "Face").transformAs<engine::RectTransform>(); }

  int clicks_ = 0;

 private:
  engine::SceneObject* canvas_ = nullptr;
};

// The press always shows; the click goes through only while the button is enabled.
TEST_F(UIButtonTest, ADisabledButtonIgnoresClicksButStillLooksPressed) {
  game::UIButton& button = MakeScaleButton(1.f);
  ASSERT_TRUE(button.IsInit());
  ASSERT_NE(button.ButtonTransition(), nullptr) << "the transition on the same object is found";
  button.SetEnable(false);
  const engine::Vec2 at = CentreOf(button.gameObject());

  Press(at);
  Frames(10);  // longer than the transition's 0.1 s
  EXPECT_NEAR(Rect(button).localScale().x, 0.94f, 1e-4f) << "pressed, though disabled";
  Release(at);
  Frames(10);
  EXPECT_NEAR(Rect(button).localScale().x, 1.f, 1e-4f);
  EXPECT_EQ(clicks_, 0);

  button.SetEnable(true);
  Tap(at);
  EXPECT_EQ(clicks_, 1) << "enabled again: one click per tap";
}

// The resting scale is the one the button had when it initialised, not (1, 1, 1); a release that comes
// while the press is still easing in ends there too.
TEST_F(UIButtonTest, ReleasingAScaleButtonReturnsToTheScaleItHadAtInitialisation) {
  game::UIButton& button = MakeScaleButton(1.25f);
  const auto& transition = static_cast<game::UIButtonScaleTransition&>(*button.ButtonTransition());
  EXPECT_EQ(transition.ScaleDefault(), engine::Vec3(1.25f));
  const engine::Vec2 at = CentreOf(button.gameObject());

  Press(at);
  Frames(10);
  EXPECT_NEAR(Rect(button).localScale().y, 1.19f, 1e-4f);
  Release(at);
  Frames(10);
  EXPECT_EQ(Rect(button).localScale(), engine::Vec3(1.25f));

  Press(at);
  Release(at);  // one frame after the press, while it eases in
  Frames(10);
  EXPECT_EQ(Rect(button).localScale(), engine::Vec3(1.25f));
  EXPECT_EQ(clicks_, 2);
}

// Creation initialises; calling it again (other code may call it first) changes nothing.
TEST_F(UIButtonTest, InitialisationRunsOnce) {
  game::UIButton& button = MakeScaleButton(1.f);
  Rect(button).SetLocalScale(engine::Vec3(2.f));
  button.Initialize();
  const auto& transition = static_cast<game::UIButtonScaleTransition&>(*button.ButtonTransition());
  EXPECT_EQ(transition.ScaleDefault(), engine::Vec3(1.f));
}

// A finger that goes down on the button and comes up elsewhere makes no click, and the press ends.
TEST_F(UIButtonTest, AReleaseOffTheButtonIsNoClickButEndsThePress) {
  game::UIButton& button = MakeScaleButton(1.f);
  Press(CentreOf(button.gameObject()));
  Frames(10);
  Release({10.f, 10.f});
  Frames(10);
  EXPECT_EQ(clicks_, 0);
  EXPECT_NEAR(Rect(button).localScale().x, 1.f, 1e-4f);
}

// The face sinks by the offset from where it rests, and comes back there.
TEST_F(UIButtonTest, APressedTransitionSinksTheFaceAndBringsItBack) {
  game::UIButton& button =
      MakeButton(1.f, {{"type", "game::UIButtonPressedTransition"}, {"forward", "Face"}, {"offset", {0, 12}}});
  const auto& transition = static_cast<game::UIButtonPressedTransition&>(*button.ButtonTransition());
  EXPECT_EQ(transition.AnchoredPositionDefault(), engine::Vec2(5.f, 20.f));
  const engine::Vec2 at = CentreOf(button.gameObject());

  Press(at);
  Frames(2);
  const engine::Vec2 moving = Face(button).anchoredPosition();
  EXPECT_GT(moving.y, 8.f);
  EXPECT_LT(moving.y, 20.f);
  EXPECT_NE(moving.y, std::round(moving.y)) << "on its way, between whole units";
  Frames(10);
  EXPECT_EQ(Face(button).anchoredPosition(), engine::Vec2(5.f, 8.f));
  Release(at);
  Frames(10);
  EXPECT_EQ(Face(button).anchoredPosition(), engine::Vec2(5.f, 20.f));
  EXPECT_EQ(clicks_, 1);
}

}  // namespace
}  // namespace gametest
