// UI manager calls that overlap an animation of the same entity: a show or hide begun while another
// waits for its animation takes the entity over, and the window stack stays consistent.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "tests/framework/core/ui/ui_test_fixture.hpp"

namespace uitest {

using corvane::UIManager;
using Steps = std::vector<std::string>;

// Calls that overlap an animation of the same entity.
class UIManagerOverlapTest : public UITest {
 protected:
  static bool Listed(const UIManager& m, const corvane::UIPanel& panel) {
    return std::any_of(m.ShowedPanels().begin(), m.ShowedPanels().end(),
                       [&](const auto& p) { return p.Get() == &panel; });
  }
  static bool Has(const Steps& steps, const std::string& step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
  }
  // Steps that start with `step`, whatever follows ("OnHideEnd" counts "OnHideEnd active=0" too).
  static long Count(const Steps& steps, const std::string& step) {
    return std::count_if(steps.begin(), steps.end(), [&](const std::string& s) { return s.rfind(step, 0) == 0; });
  }

  // The main window shown, then the gameplay window opening: it waits for main's hide animation, which
  // the gate holds open.
  struct OpeningOverMain {
    UIManager& m;
    UIWTestMain& main;
    UIWTestGameplay& gameplay;
    engine::Task<> open;
  };
  OpeningOverMain GameplayOpeningOverMain() {
    UIManager& m = MakeReadyManager();
    UIWTestMain& main = Get<UIWTestMain>(m);
    UIWTestGameplay& gameplay = Get<UIWTestGameplay>(m);
    main.Open().Forget();
    main.hideGate.emplace();
    return {m, main, gameplay, gameplay.Open()};
  }
};

TEST_F(UIManagerOverlapTest, APanelDisplayedAgainDuringItsHideAnimationStaysShown) {
  UIManager& m = MakeReadyManager();
  UIPTestPlain& plain = Get<UIPTestPlain>(m);
  plain.Display().Forget();
  plain.hideGate.emplace();
  engine::Task<> hide = plain.Hide();
  plain.Display().Forget();
  TakeJournal();
  plain.hideGate->TrySetResult();
  EXPECT_TRUE(hide.IsCompleted());
  EXPECT_FALSE(Has(TakeJournal(), "UIPPlain:OnHideEnd active=1"));
  EXPECT_TRUE(Listed(m, plain));
  EXPECT_TRUE(plain.gameObject().activeSelf());
  // And it still hides and shows as usual afterwards.
  plain.hideGate.reset();
  plain.Hide().Forget();
  EXPECT_FALSE(plain.gameObject().activeSelf());
  plain.Display().Forget();
  EXPECT_TRUE(plain.gameObject().activeSelf());
}

TEST_F(UIManagerOverlapTest, AWindowOpenedAgainDuringItsCloseAnimationStaysShownOnce) {
  UIManager& m = MakeReadyManager();
  UIWTestMain& main = Get<UIWTestMain>(m);
  main.Open().Forget();
  main.hideGate.emplace();
  engine::Task<> close = main.Close();
  m.OpenWindow(main, false).Forget();
  TakeJournal();
  main.hideGate->TrySetResult();
  EXPECT_TRUE(close.IsCompleted());
  Steps steps = TakeJournal();
  EXPECT_FALSE(Has(steps, "UIWMain:OnHideEnd active=1"));
  EXPECT_FALSE(Has(steps, "UIWMain:OnShowBegin active=1")) << "shown a second time";
  EXPECT_TRUE(main.gameObject().activeSelf());
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &main);
  ASSERT_EQ(m.WindowsStack().size(), 1u);
  EXPECT_EQ(m.WindowsStack()[0].Get(), &main);
  EXPECT_TRUE(Get<UIPTestHud>(m).gameObject().activeSelf());
}

TEST_F(UIManagerOverlapTest, AnEntityHiddenDuringItsShowAnimationGetsNoShowEnd) {
  UIManager& m = MakeReadyManager();
  UIPTestPlain& plain = Get<UIPTestPlain>(m);
  plain.showGate.emplace();
  plain.Display().Forget();
  plain.Hide(false).Forget();
  UIWTestMain& main = Get<UIWTestMain>(m);
  main.showGate.emplace();
  main.Open().Forget();
  main.Close(false).Forget();
  TakeJournal();
  plain.showGate->TrySetResult();
  main.showGate->TrySetResult();
  Steps steps = TakeJournal();
  EXPECT_FALSE(Has(steps, "UIPPlain:OnShowEnd"));
  EXPECT_FALSE(Has(steps, "UIWMain:OnShowEnd"));
}

// Back pressed while the next window waits for the current one's hide animation.
TEST_F(UIManagerOverlapTest, ClosingTheCurrentWindowWhileAnotherOpensLeavesOnlyTheNewOneShown) {
  auto [m, main, gameplay, open] = GameplayOpeningOverMain();
  engine::Task<> close = m.CloseCurrentWindow(true);
  main.hideGate->TrySetResult();
  EXPECT_TRUE(open.IsCompleted());
  EXPECT_TRUE(close.IsCompleted());
  EXPECT_FALSE(main.gameObject().activeSelf());
  EXPECT_TRUE(gameplay.gameObject().activeSelf());
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &gameplay);
  ASSERT_EQ(m.WindowsStack().size(), 1u);
  EXPECT_EQ(m.WindowsStack()[0].Get(), &gameplay);
  // Closing it now empties the stack as usual.
  gameplay.Close(false).Forget();
  EXPECT_TRUE(m.WindowsStack().empty());
  EXPECT_FALSE(gameplay.gameObject().activeSelf());
  EXPECT_FALSE(main.gameObject().activeSelf());
}

// Back pressed twice on a window that was opened twice: each close takes one entry off the stack, and
// the window is not shown again for the entry that the other close takes.
TEST_F(UIManagerOverlapTest, TwoClosesOfAWindowStackedTwiceTakeBothEntries) {
  struct Case {
    const char* why;
    bool gameplayBelow;         // what the second close uncovers
    bool secondWithAnimation;   // false: the second close ends first, while the first still animates
  };
  for (const Case& c : {Case{"both animate, nothing below", false, true},
                        Case{"the second ends first, nothing below", false, false},
                        Case{"both animate, a window below", true, true},
                        Case{"the second ends first, a window below", true, false}}) {
    SCOPED_TRACE(c.why);
    UIManager& m = MakeReadyManager();
    UIWTestMain& main = Get<UIWTestMain>(m);
    UIWTestGameplay& gameplay = Get<UIWTestGameplay>(m);
    if (c.gameplayBelow) gameplay.Open().Forget();
    main.Open().Forget();
    main.Open().Forget();
    main.hideGate.emplace();
    TakeJournal();
    engine::Task<> first = main.Close();
    engine::Task<> second = main.Close(c.secondWithAnimation);
    main.hideGate->TrySetResult();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    Steps steps = TakeJournal();
    EXPECT_FALSE(main.gameObject().activeSelf());
    EXPECT_EQ(Count(steps, "UIWMain:OnHideEnd"), 1);
    EXPECT_EQ(Count(steps, "UIWMain:OnShowBegin"), 0);
    if (c.gameplayBelow) {
      ASSERT_EQ(m.WindowsStack().size(), 1u);
      EXPECT_EQ(m.WindowsStack()[0].Get(), &gameplay);
      EXPECT_EQ(m.CurrentWindow().Value().Get(), &gameplay);
      EXPECT_TRUE(gameplay.gameObject().activeSelf());
      EXPECT_EQ(Count(steps, "UIWGameplay:OnShowBegin"), 1);
    } else {
      EXPECT_TRUE(m.WindowsStack().empty());
      EXPECT_EQ(m.CurrentWindow().Value().Get(), nullptr);
      EXPECT_FALSE(Get<UIPTestHud>(m).gameObject().activeSelf());
    }
    engine::Engine::Destroy(m.gameObject());
    Frames(1);
  }
}

// The window that another opening waits for is opened again at once: the opening that comes last to
// its show hides it again, so one window stays on screen.
TEST_F(UIManagerOverlapTest, AWindowReopenedWhileAnotherOpensGivesWayToIt) {
  auto [m, main, gameplay, open] = GameplayOpeningOverMain();
  m.OpenWindow(main, false).Forget();
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &main);
  TakeJournal();
  main.hideGate->TrySetResult();
  EXPECT_TRUE(open.IsCompleted());
  Steps steps = TakeJournal();
  EXPECT_FALSE(main.gameObject().activeSelf());
  EXPECT_TRUE(Has(steps, "UIWMain:OnHideEnd active=1"));
  EXPECT_TRUE(gameplay.gameObject().activeSelf());
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &gameplay);
  // Every opening pushed: closing the gameplay window shows the main one again.
  ASSERT_EQ(m.WindowsStack().size(), 3u);
  EXPECT_EQ(m.WindowsStack().back().Get(), &gameplay);
  main.hideGate.reset();
  gameplay.Close(false).Forget();
  EXPECT_TRUE(main.gameObject().activeSelf());
  EXPECT_FALSE(gameplay.gameObject().activeSelf());
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &main);
}

// Two hides of one entity overlap; only the one that began last ends it.
TEST_F(UIManagerOverlapTest, OverlappingHidesEndTheEntityOnce) {
  {
    SCOPED_TRACE("a panel hidden, shown and hidden again while the first hide animates");
    UIManager& m = MakeReadyManager();
    UIPTestPlain& plain = Get<UIPTestPlain>(m);
    plain.Display().Forget();
    plain.hideGate.emplace();
    engine::Task<> first = plain.Hide();
    plain.Display().Forget();
    engine::Task<> second = plain.Hide();
    TakeJournal();
    plain.hideGate->TrySetResult();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    Steps steps = TakeJournal();
    EXPECT_EQ(Count(steps, "UIPPlain:OnHideEnd"), 1);
    EXPECT_FALSE(plain.gameObject().activeSelf());
    EXPECT_FALSE(Listed(m, plain));
    engine::Engine::Destroy(m.gameObject());
    Frames(1);
  }
  {
    SCOPED_TRACE("a window closed while another opening hides it");
    auto [m, main, gameplay, open] = GameplayOpeningOverMain();
    engine::Task<> close = m.CloseCurrentWindow(true);
    TakeJournal();
    main.hideGate->TrySetResult();
    EXPECT_TRUE(open.IsCompleted());
    EXPECT_TRUE(close.IsCompleted());
    Steps steps = TakeJournal();
    EXPECT_EQ(Count(steps, "UIWMain:OnHideEnd"), 1);
    EXPECT_FALSE(main.gameObject().activeSelf());
  }
}

// Shown, hidden without animation and shown again while the first show animates: the first show's end
// belongs to a show that is over.
TEST_F(UIManagerOverlapTest, OnlyTheLatestShowEnds) {
  UIManager& m = MakeReadyManager();
  UIPTestPlain& plain = Get<UIPTestPlain>(m);
  engine::TaskCompletionSource<> firstGate;
  plain.showGate = firstGate;
  plain.Display().Forget();
  plain.Hide(false).Forget();
  plain.showGate.emplace();
  plain.Display().Forget();
  TakeJournal();
  firstGate.TrySetResult();
  EXPECT_FALSE(Has(TakeJournal(), "UIPPlain:OnShowEnd"));
  plain.showGate->TrySetResult();
  EXPECT_EQ(TakeJournal(), (Steps{"UIPPlain:show animation cleared", "UIPPlain:OnShowEnd"}));
  EXPECT_TRUE(Listed(m, plain));
}

TEST_F(UIManagerOverlapTest, AnimationsEndingAfterTheManagerWasRemovedLeaveItAlone) {
  UIManager& m = MakeReadyManager();
  UIPTestPlain& plain = Get<UIPTestPlain>(m);
  UIPTestPopup& popup = Get<UIPTestPopup>(m);
  UIWTestMain& main = Get<UIWTestMain>(m);
  popup.Display().Forget();
  popup.hideGate.emplace();
  plain.showGate.emplace();
  main.showGate.emplace();
  engine::Task<> hide = popup.Hide();
  engine::Task<> display = plain.Display();
  engine::Task<> open = main.Open();
  engine::Engine::Destroy(m);  // the component only: the entities live on
  Frames(2);
  popup.hideGate->TrySetResult();
  plain.showGate->TrySetResult();
  main.showGate->TrySetResult();
  EXPECT_TRUE(hide.IsCompleted());
  EXPECT_TRUE(display.IsCompleted());
  EXPECT_TRUE(open.IsCompleted());
}

}  // namespace uitest
