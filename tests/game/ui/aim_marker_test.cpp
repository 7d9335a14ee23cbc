#include "game/ui/aim_marker_view.hpp"

#include <gtest/gtest.h>

#include "framework/core/ui/uim.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "tests/game/ui/screens_fixture.hpp"

namespace gametest {
namespace {

using State = game::AimMarkerView::State;

// The gameplay window's aim marker, driven as the aiming drives it: through the two bools of its
// animator.
class AimMarkerTest : public ScreensTest {
 protected:
  game::UIWGameplay& ShowGameplay() {
    MakeGameScreens();
    corvane::UIM::OpenWindow<game::UIWGameplay>().Forget();
    Frames(1);
    return Entity<game::UIWGameplay>();
  }
  game::AimMarkerView& View(game::UIWGameplay& w) { return Get<game::AimMarkerView>(w.gameObject(), "Aim"); }
  engine::Transform& Reticle(game::UIWGameplay& w) { return Child(w.gameObject(), "Aim/Reticle").transform(); }
  engine::Color Tick(game::UIWGameplay& w) { return Get<engine::Image>(w.gameObject(), "Aim/Reticle/Top/Front").color(); }
  void Aim(game::UIWGameplay& w, bool enemy, bool placement) {
    w.AimAnimator()->SetBool(game::AimMarkerView::HIT_ENEMY, enemy);
    w.AimAnimator()->SetBool(game::AimMarkerView::HIT_PLACEMENT, placement);
  }
};

void ExpectColorNear(const engine::Color& a, const engine::Color& b, float tolerance) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "channel " << i;
}

// Each state's look is reached within a few tenths of a second: on a perch the perch's colour and a
// little larger; on an enemy red, larger still and turned into an x, whatever the perch flag says.
TEST_F(AimMarkerTest, TheMarkerShowsWhatReleasingWouldDo) {
  game::UIWGameplay& window = ShowGameplay();
  ASSERT_NE(window.AimAnimator(), nullptr);
  game::AimMarkerView& view = View(window);
  auto perch = assets().Load<engine::Material>("levels/materials/perch.material.json");
  ASSERT_NE(perch, nullptr);

  struct Case {
    const char* why;
    bool enemy, placement;
    State state;
  };
  const Case cases[] = {
      {"on a perch", false, true, State::Placement},
      {"on an enemy in front of a perch", true, true, State::Enemy},
      {"on an enemy", true, false, State::Enemy},
      {"on nothing", false, false, State::Idle},
  };
  float idleScale = 0.f, placementScale = 0.f, enemyScale = 0.f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Aim(window, c.enemy, c.placement);
    engine().RunFor(0.2);
    EXPECT_EQ(view.CurrentState(), c.state);
    ExpectColorNear(Tick(window), view.TargetColor(), 0.01f);
    EXPECT_NEAR(Reticle(window).localScale().x, view.TargetScale(), 0.01f);
    const float angle = Reticle(window).localEulerAngles().z;
    EXPECT_NEAR(angle, c.state == State::Enemy ? 45.f : 0.f, 0.5f);
    float& scale = c.state == State::Enemy ? enemyScale : c.state == State::Placement ? placementScale : idleScale;
    scale = Reticle(window).localScale().x;
  }
  EXPECT_LT(idleScale, placementScale);
  EXPECT_LT(placementScale, enemyScale);

  // The placement colour is the perch's colour of the moment: a colour scheme that restyles the perches
  // restyles the marker too.
  Aim(window, false, true);
  perch->SetColor(engine::Color(0.9f, 0.4f, 1.f, 1.f));
  engine().RunFor(0.2);
  const engine::Color tick = Tick(window);
  EXPECT_NEAR(tick.r, 0.9f, 0.01f);
  EXPECT_NEAR(tick.g, 0.4f, 0.01f);
  EXPECT_NEAR(tick.b, 1.f, 0.01f);
  Aim(window, true, false);
  engine().RunFor(0.2);
  EXPECT_GT(Tick(window).r, 0.9f);
  EXPECT_LT(Tick(window).g, 0.3f) << "an enemy is red, never the perch's colour";
}

// The marker answers in the frame the aiming sets it, and eases the rest of the way.
TEST_F(AimMarkerTest, TheMarkerAnswersInTheSameFrameAndEases) {
  game::UIWGameplay& window = ShowGameplay();
  const float rest = Reticle(window).localScale().x;
  Aim(window, true, false);
  Frames(1);
  const float first = Reticle(window).localScale().x;
  EXPECT_GT(first, rest);
  EXPECT_LT(first, View(window).TargetScale()) << "eased, not snapped";
}

// The aim point is the marker's position on the screen: the middle of it.
TEST_F(AimMarkerTest, TheAimPointIsTheMiddleOfTheScreen) {
  game::UIWGameplay& window = ShowGameplay();
  EXPECT_EQ(window.AimScreenPosition(), engine::Vec2(kWidth / 2.f, kHeight / 2.f));
}

}  // namespace
}  // namespace gametest
