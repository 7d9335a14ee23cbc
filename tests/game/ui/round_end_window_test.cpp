#include "game/ui/uiw_round_end.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/key_presses.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/ui/back_button.hpp"
#include "game/ui/kit/ui_view_transition.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "tests/game/ui/screens_fixture.hpp"

namespace gametest {
namespace {

class RoundEndWindowTest : public ScreensTest {
 protected:
  // A round played from the menu to its end, the saved level being `level` when it starts.
  game::UIWRoundEnd& PlayRound(int level, bool victory) {
    MakeGameScreens();
    Data().Level = level;
    corvane::UIM::OpenWindow<game::UIWMain>().Forget();
    Frames(1);
    Tap(Entity<game::UIWMain>().playButton()->gameObject());
    engine().RunFor(1.0);
    EXPECT_TRUE(CurrentWindowIs(game::UIWGameplay::StaticType()));
    auto& game = Registered<game::MGame>();
    if (victory)
      game.WinConditionReached.Execute();
    else
      game.LoseConditionReached.Execute();
    engine().RunFor(1.0);
    EXPECT_TRUE(CurrentWindowIs(game::UIWRoundEnd::StaticType()));
    return Entity<game::UIWRoundEnd>();
  }
  static std::string Label(game::UIWRoundEnd& w, const std::string& path) {
    return Get<engine::Text>(w.gameObject(), path).text();
  }
  int LevelBuilds() const { return builds_; }
  void CountLevelBuilds() {
    subs_.Add(Registered<game::MWorld>().LevelReloading.Subscribe([this] { ++builds_; }));
  }

 private:
  int builds_ = 0;
  engine::SubscriptionBag subs_;
};

// Both outcomes name the level just played, counted from 1, although a win has already advanced the
// saved level; one variant shows, and both labels carry the text.
class RoundEndOutcomeTest : public RoundEndWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundEndOutcomeTest, TheRoundEndNamesTheLevelJustPlayed) {
  const bool victory = GetParam();
  game::UIWRoundEnd& window = PlayRound(4, victory);
  EXPECT_EQ(Data().Level.Value(), victory ? 5 : 4) << "a win advances the saved level before the window opens";
  EXPECT_EQ(window.victory(), victory);
  EXPECT_EQ(Child(window.gameObject(), "Win").activeSelf(), victory);
  EXPECT_EQ(Child(window.gameObject(), "Lose").activeSelf(), !victory);
  EXPECT_EQ(Label(window, "Win/WinLevel"), "LEVEL 5");
  EXPECT_EQ(Label(window, "Lose/LoseLevel"), "LEVEL 5");
  // The shown variant made its entrance and has come to rest.
  const char* shown = victory ? "Win" : "Lose";
  EXPECT_FALSE(Get<game::UIViewTransition>(window.gameObject(), shown).IsPlaying());
  EXPECT_EQ(Child(window.gameObject(), shown).transform().localScale(), engine::Vec3(1.f));
}

INSTANTIATE_TEST_SUITE_P(WinAndLoss, RoundEndOutcomeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Win" : "Loss"; });

TEST(RoundEndText, CountsTheLevelJustPlayedFromOne) {
  EXPECT_EQ(game::UIWRoundEnd::LevelText(0, false), "LEVEL 1");
  EXPECT_EQ(game::UIWRoundEnd::LevelText(1, true), "LEVEL 1");
}

// Continue leads back to the menu with the next level built behind a fade; a back press during that
// trip builds nothing more.
TEST_F(RoundEndWindowTest, ContinueReturnsToTheMenuOnceWhateverElseIsPressed) {
  game::UIWRoundEnd& window = PlayRound(0, true);
  CountLevelBuilds();
  Tap(Child(window.gameObject(), "ContinueButton"));
  engine::KeyPresses::Raise("Escape");
  Frames(1);
  engine::KeyPresses::Raise("Escape");
  engine().RunFor(2.0);
  EXPECT_TRUE(CurrentWindowIs(game::UIWMain::StaticType()));
  EXPECT_EQ(LevelBuilds(), 1);
  // The round end listens only while shown: back at the menu, a back press leaves the menu alone.
  engine::KeyPresses::Raise("Escape");
  engine().RunFor(1.0);
  EXPECT_TRUE(CurrentWindowIs(game::UIWMain::StaticType()));
  EXPECT_EQ(LevelBuilds(), 1);
}

// The phone's back button at the round's end does what continue does.
TEST_F(RoundEndWindowTest, TheBackButtonAtTheRoundEndGoesBackToTheMenu) {
  PlayRound(2, false);
  CountLevelBuilds();
  engine::KeyPresses::Raise("Escape");
  engine().RunFor(2.0);
  EXPECT_TRUE(CurrentWindowIs(game::UIWMain::StaticType()));
  EXPECT_EQ(LevelBuilds(), 1);
  EXPECT_EQ(Data().Level.Value(), 2);
}

}  // namespace
}  // namespace gametest
