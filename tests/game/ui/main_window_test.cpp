#include "game/ui/uiw_main.hpp"

#include <gtest/gtest.h>

#include "framework/core/ui/uim.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "tests/game/ui/screens_fixture.hpp"

namespace gametest {
namespace {

class MainWindowTest : public ScreensTest {
 protected:
  game::UIWMain& ShowMenu() {
    MakeGameScreens();
    corvane::UIM::OpenWindow<game::UIWMain>().Forget();
    Frames(1);
    game::UIWMain& main = Entity<game::UIWMain>();
    EXPECT_TRUE(CurrentWindowIs(game::UIWMain::StaticType()));
    subs_.Add(Registered<game::MGame>().OnRoundStarted.Subscribe([this] { ++roundsStarted_; }));
    return main;
  }
  engine::SceneObject& PlayButton(game::UIWMain& main) { return main.playButton()->gameObject(); }
  float Blur(game::UIWMain& main) { return main.blurMaterial()->GetFloat(game::UIWMain::BLUR_PROPERTY); }

  int roundsStarted_ = 0;
  engine::SubscriptionBag subs_;
};

// The level waits behind the menu: the blur covers it at full strength, fades to nothing over half a
// second once play is pressed, and only then does the round start. On the next showing the blur is
// back at full strength and the play button is there again.
TEST_F(MainWindowTest, WithTheLevelBehindTheMenuTheBlurFadesBeforeTheRoundAndIsBackNextTime) {
  game::UIWMain& main = ShowMenu();
  ASSERT_NE(main.blurMaterial(), nullptr);
  const float full = main.bluredValue();
  EXPECT_GT(full, 0.f) << "the blur strength authored in the content";
  EXPECT_TRUE(main.blurObject()->activeInHierarchy());
  EXPECT_EQ(Blur(main), full);

  Tap(PlayButton(main));
  EXPECT_FALSE(PlayButton(main).activeSelf()) << "gone the moment it is pressed";
  int frames = 1;
  float last = Blur(main);
  bool fading = true;
  while (!CurrentWindowIs(game::UIWGameplay::StaticType()) && frames < 120) {
    Frames(1);
    ++frames;
    fading = fading && Blur(main) <= last;
    last = Blur(main);
  }
  EXPECT_TRUE(fading) << "the blur only ever weakens";
  EXPECT_EQ(last, 0.f);
  EXPECT_GE(frames, 30) << "half a second of 1/60 s frames before the round";
  EXPECT_LE(frames, 33);
  EXPECT_EQ(roundsStarted_, 1);
  EXPECT_EQ(Registered<corvane::UIManager>().FadeCanvasGroup()->alpha(), 0.f) << "no fade: nothing is built";

  corvane::UIM::OpenWindow<game::UIWMain>().Forget();
  Frames(1);
  EXPECT_EQ(Blur(main), full);
  EXPECT_TRUE(PlayButton(main).activeSelf());
}

// Without a level behind the menu there is nothing to blur: the blur stays hidden and play goes straight
// to launching the round, whose first step covers the screen to build the level.
TEST_F(MainWindowTest, WithoutTheLevelBehindTheMenuPlayLaunchesAtOnce) {
  game::AppParameters::SetLoadLevelInMenu(false);
  game::UIWMain& main = ShowMenu();
  EXPECT_FALSE(main.blurObject()->activeSelf());
  auto& ui = Registered<corvane::UIManager>();

  Tap(PlayButton(main));
  EXPECT_TRUE(ui.FadeImage()->raycastTarget()) << "the launch's fade began in the click's own frame";
  Frames(1);
  EXPECT_GT(ui.FadeCanvasGroup()->alpha(), 0.f);
  engine().RunFor(2.0);
  EXPECT_TRUE(CurrentWindowIs(game::UIWGameplay::StaticType()));
  EXPECT_EQ(roundsStarted_, 1);
}

// The button hides itself at once, so a second tap where it was starts nothing more.
TEST_F(MainWindowTest, PlayLaunchesOneRoundPerShowing) {
  game::UIWMain& main = ShowMenu();
  const engine::Vec2 at = CentreOf(PlayButton(main));
  Tap(at);
  Tap(at);
  engine().RunFor(1.0);
  EXPECT_EQ(roundsStarted_, 1);
  EXPECT_TRUE(CurrentWindowIs(game::UIWGameplay::StaticType()));
}

}  // namespace
}  // namespace gametest
