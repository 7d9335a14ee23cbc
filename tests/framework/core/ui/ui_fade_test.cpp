/*
 * Checks the full-screen fade of the UI manager: an image whose canvas group alpha sets how much
 * is covered, and whose raycast flag sets whether touches are blocked. The clock moves in fixed
 * steps of an eighth of a second, so a test can work out the alpha after a number of frames. Fades
 * are started on the manager or through the static UIM facade, which first waits for a manager to
 * register. The returned tasks follow the duration of their own fade, which need not match what is
 * on screen once a later fade has taken over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_event_trigger.hpp"
#include "framework/core/ui/uim.hpp"
#include "tests/framework/core/ui/ui_test_fixture.hpp"

namespace uitest {

using corvane::UIManager;

// An exact binary step, so that times add up without rounding.
constexpr double kStep = 0.125;

class UIFadeTest : public UITest {
 protected:
  // Each call of Frames(1) now advances the clock by 0.125 seconds, so a fade of one second spans
  // eight steps.
  UIFadeTest() { engine().SetSimulatedStep(kStep); }
  // Time scale and input are global state. A test that stops the clock and then fails early would
  // leave it stopped for the following tests.
  ~UIFadeTest() override {
    engine::Time::setTimeScale(1.f);
    engine::Input::Reset();
  }
  float Alpha(UIManager& m) { return m.FadeCanvasGroup()->alpha(); }
  bool Blocks(UIManager& m) { return m.FadeImage()->raycastTarget(); }
};

TEST_F(UIFadeTest, StartsCoveredInTheStartColourByDefault) {
  // The configured alpha of 0.1 must not show: the colour is forced opaque, and the canvas group
  // alone carries the transparency.
  UIManager& m = MakeManager("ui/ui_config.asset.json",
                             [](UIManager& u) { u._startFadeColor = engine::Color(0.2f, 0.4f, 0.6f, 0.1f); });
  EXPECT_EQ(Alpha(m), 1.f);
  EXPECT_TRUE(Blocks(m));
  EXPECT_EQ(m.FadeImage()->color(), engine::Color(0.2f, 0.4f, 0.6f, 1.f));
  EXPECT_EQ(m.FadeImage()->gameObject().layer(), 5);
  // The last sibling is drawn on top, so the fade covers every other child of the manager.
  EXPECT_EQ(m.FadeImage()->gameObject().GetSiblingIndex(), m.gameObject().childCount() - 1);
}

TEST_F(UIFadeTest, StartsClearWhenAskedAndZeroDurationsActWithinTheCall) {
  UIManager& m = MakeManager("ui/ui_config.asset.json", [](UIManager& u) { u._startFaded = false; });
  EXPECT_EQ(Alpha(m), 0.f);
  EXPECT_FALSE(Blocks(m));
  // With a duration of zero no frame is needed: alpha, blocking and the task are all final when
  // the call returns.
  EXPECT_TRUE(m.Fade(0.f).IsCompleted());
  EXPECT_EQ(Alpha(m), 1.f);
  EXPECT_TRUE(Blocks(m));
  EXPECT_TRUE(m.FadeOut(0.f).IsCompleted());
  EXPECT_EQ(Alpha(m), 0.f);
  EXPECT_FALSE(Blocks(m));
}

TEST_F(UIFadeTest, FadeOutIsLinearUnblocksAtItsLastFrameAndCompletesOneStepAfterItsDelay) {
  UIManager& m = MakeManager();
  engine::Task<> out = m.FadeOut(1.f);
  for (int k = 1; k <= 8; ++k) {
    Frames(1);
    // After k steps the alpha is 1 - k * 0.125, for example 0.875 after the first and 0 after the
    // eighth. Even at 0 the image still blocks, because the fade ends one frame later.
    EXPECT_NEAR(Alpha(m), 1.f - static_cast<float>(k * kStep), 1e-5f) << k;
    EXPECT_TRUE(Blocks(m)) << k;
  }
  EXPECT_FALSE(out.IsCompleted());
  Frames(1);  // t passes 1: the interpolation ends and lets touches through
  EXPECT_EQ(Alpha(m), 0.f);
  EXPECT_FALSE(Blocks(m));
  EXPECT_TRUE(out.IsCompleted());
}

TEST_F(UIFadeTest, ALaterFadeTakesOverFromTheCurrentAlphaAndTheEarlierTaskKeepsItsTime) {
  UIManager& m = MakeManager("ui/ui_config.asset.json", [](UIManager& u) { u._startFaded = false; });
  engine::Task<> in = m.Fade(0.5f);
  // A fade towards covered blocks from the call on, before its first frame.
  EXPECT_TRUE(Blocks(m));
  Frames(2);
  // Two steps are 0.25 seconds, half of the 0.5 second fade.
  EXPECT_NEAR(Alpha(m), 0.5f, 1e-5f);
  engine::Task<> out = m.FadeOut(1.f);
  Frames(4);
  EXPECT_NEAR(Alpha(m), 0.25f, 1e-5f);  // half of the way from 0.5 after half a second
  Frames(1);
  // Seven steps have passed since the first fade began, more than its 0.5 seconds, so its task
  // ends although its animation was replaced. The second fade has had five of the nine steps it
  // needs.
  EXPECT_TRUE(in.IsCompleted());
  EXPECT_FALSE(out.IsCompleted());
  EXPECT_TRUE(Blocks(m));
  Frames(4);
  EXPECT_EQ(Alpha(m), 0.f);
  EXPECT_FALSE(Blocks(m));
  EXPECT_TRUE(out.IsCompleted());
}

TEST_F(UIFadeTest, APartialFadeKeepsBlocking) {
  UIManager& m = MakeManager("ui/ui_config.asset.json", [](UIManager& u) { u._startFaded = false; });
  engine::Task<> half = m.FadeTo(0.5f, 0.25f);
  // The 0.25 second fade takes two steps plus the one that completes it, so four are enough.
  Frames(4);
  EXPECT_TRUE(half.IsCompleted());
  EXPECT_EQ(Alpha(m), 0.5f);
  // Touches pass only once the fade has reached 0; at half alpha the image still holds them back.
  EXPECT_TRUE(Blocks(m));
}

TEST_F(UIFadeTest, TheFadeColourIsAlwaysOpaque) {
  UIManager& m = MakeManager();
  m.SetFadeColor(engine::Color(1.f, 0.f, 0.f, 0.5f));
  EXPECT_EQ(m.FadeImage()->color(), engine::Color(1.f, 0.f, 0.f, 1.f));
  corvane::UIM::SetFadeColor(engine::Color(0.f, 1.f, 0.f, 0.f));
  EXPECT_EQ(m.FadeImage()->color(), engine::Color(0.f, 1.f, 0.f, 1.f));
  // The colours passed in had alphas of 0.5 and 0, yet the screen stays as covered as before.
  EXPECT_EQ(Alpha(m), 1.f);
}

TEST_F(UIFadeTest, AStoppedClockHoldsTheFade) {
  UIManager& m = MakeManager();
  engine::Time::setTimeScale(0.f);
  engine::Task<> out = m.FadeOut(1.f);
  // Twenty steps would be 2.5 seconds on a running clock, well over the length of the fade.
  Frames(20);
  EXPECT_EQ(Alpha(m), 1.f);
  EXPECT_FALSE(out.IsCompleted());
  engine::Time::setTimeScale(1.f);
  // The fade needs nine steps from here, as none of the stopped frames counted.
  Frames(10);
  EXPECT_TRUE(out.IsCompleted());
}

TEST_F(UIFadeTest, TheFacadeWaitsForTheManagerThenFades) {
  // Asked before any manager exists: the calls wait for one to register, then fade it.
  engine::Task<> out = corvane::UIM::FadeOut(0.5f);
  Frames(3);
  EXPECT_FALSE(out.IsCompleted());
  UIManager& m = MakeManager();  // registers covered, the start fade at once
  EXPECT_EQ(Alpha(m), 1.f) << "the waiting fade-out starts only now, from covered";
  Frames(2);
  EXPECT_NEAR(Alpha(m), 0.5f, 1e-5f);
  EXPECT_FALSE(out.IsCompleted());
  // Five steps in all since the manager registered: four for the 0.5 seconds and one to complete.
  Frames(3);
  EXPECT_TRUE(out.IsCompleted());
  EXPECT_EQ(Alpha(m), 0.f);
  EXPECT_FALSE(Blocks(m));
  // With a manager registered the facade adds no wait, so a zero fade is done within the call.
  engine::Task<> in = corvane::UIM::Fade(0.f);
  EXPECT_TRUE(in.IsCompleted());
  EXPECT_EQ(Alpha(m), 1.f);
  EXPECT_TRUE(log().Lines(engine::LogLevel::Error).empty());
}

TEST_F(UIFadeTest, TheFacadeGivesUpWithoutEffectWhenNoManagerRegisters) {
  engine::Task<> out = corvane::UIM::FadeOut(0.5f);
  // The wait is still open after 29.5 seconds and over by 30.5, so the time limit lies in between.
  engine().RunFor(29.5);
  EXPECT_FALSE(out.IsCompleted());
  engine().RunFor(1.0);
  EXPECT_TRUE(out.IsCompleted());
  // Giving up is not an exception: the caller goes on and the log holds the error.
  EXPECT_FALSE(out.IsFaulted());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "[ManagersContainer]: Awaiting for corvane::UIManager Manager timed out!"));
}

TEST_F(UIFadeTest, WhileCoveringTheFadeSwallowsTouches) {
  UIManager& m = MakeManager();
  engine().CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  // A full-screen target under the fade, in the default group.
  engine::SceneObject& defaults = m.gameObject().GetChild(0);
  auto target = std::make_unique<engine::SceneObject>("Target", std::make_unique<engine::RectTransform>());
  auto& image = target->AddComponent<engine::Image>();
  auto& trigger = target->AddComponent<engine::PointerEventTrigger>();
  defaults.AddChild(std::move(target));
  image.rectTransform().Stretch();
  int downs = 0;
  trigger.onPointerDown.AddListener([&](const engine::PointerEventData&) { ++downs; });
  Frames(1);

  engine::Input::PointerDown(engine::Vec2(100.f, 100.f));
  engine::Input::PointerUp(engine::Vec2(100.f, 100.f));
  Frames(1);
  EXPECT_EQ(downs, 0);
  // The zero fade clears the screen within the call, so the same press, repeated at the same
  // point, now reaches the target.
  m.FadeOut(0.f).Forget();
  engine::Input::PointerDown(engine::Vec2(100.f, 100.f));
  engine::Input::PointerUp(engine::Vec2(100.f, 100.f));
  Frames(1);
  EXPECT_EQ(downs, 1);
}

}  // namespace uitest
