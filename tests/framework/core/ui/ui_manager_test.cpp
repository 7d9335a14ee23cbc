/*
 * Covers the UI manager from start-up to removal: it builds its group objects, creates the
 * configured windows and panels under them and registers each by type. Windows are kept on a
 * stack, where opening one hides the current one and closing the top shows the one below, while
 * panels follow the windows or stay, depending on their kind. The test entities write their
 * callbacks to a journal, and TakeJournal hands over the steps collected so far, so a test calls
 * it first to drop earlier steps. MakeManager returns while entities may still be waiting for
 * creation, so a test must run frames before it asks for the later ones.
 */
#include "framework/core/ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "tests/framework/core/ui/ui_test_fixture.hpp"

namespace uitest {

using corvane::UIManager;
using engine::LogLevel;
using Steps = std::vector<std::string>;

// Registered nowhere: no template carries it.
class UIWNotConfigured final : public corvane::UIWindow {
  ENGINE_OBJECT(UIWNotConfigured, corvane::UIWindow)
};

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class UIManagerTest : public UITest {};

TEST_F(UIManagerTest, BuildsTheGroupsInDrawingOrderOnTheUILayer) {
  UIManager& m = MakeReadyManager();
  engine::SceneObject& root = m.gameObject();
  std::vector<std::string> names;
  // Children are drawn in sibling order, so the list of names is also the order from back to
  // front.
  for (int i = 0; i < root.childCount(); ++i) {
    names.push_back(root.GetChild(i).GetName());
    EXPECT_EQ(root.GetChild(i).layer(), 5);
    auto* rect = root.GetChild(i).transformAs<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Anchors from (0, 0) to (1, 1) tie the rectangle to all four edges of its parent, so the
    // group follows the size of the canvas.
    EXPECT_EQ(rect->anchorMin(), engine::Vec2(0.f));
    EXPECT_EQ(rect->anchorMax(), engine::Vec2(1.f));
  }
  EXPECT_EQ(names, (Steps{"DefaultParent", "Windows", "WindowDependentPanels", "SelfDependentPanels", "PopUpPanels",
                          "FadeImage"}));
  // The canvas and its scaler sit on the manager's own object, not on one of the groups.
  EXPECT_EQ(m.MainCanvas(), root.GetComponent<engine::Canvas>());
  EXPECT_EQ(m.MainCanvasScaler(), root.GetComponent<engine::CanvasScaler>());

  // Reads the name of the direct parent, so the entity must already be placed in a group.
  auto groupOf = [&](corvane::UIEntity& e) { return e.gameObject().parent()->GetName(); };
  EXPECT_EQ(groupOf(Get<UIWTestMain>(m)), "Windows");
  EXPECT_EQ(groupOf(Get<UIWTestGameplay>(m)), "Windows");
  EXPECT_EQ(groupOf(Get<UIPTestHud>(m)), "WindowDependentPanels");
  EXPECT_EQ(groupOf(Get<UIPTestSettings>(m)), "SelfDependentPanels");
  EXPECT_EQ(groupOf(Get<UIPTestPopup>(m)), "PopUpPanels");
  EXPECT_EQ(groupOf(Get<UIPTestPlain>(m)), "DefaultParent");
  // Registered entities wait hidden.
  EXPECT_FALSE(Get<UIWTestMain>(m).gameObject().activeSelf());
  EXPECT_FALSE(Get<UIPTestPlain>(m).gameObject().activeSelf());
  // The creation callback must have run once although the window has not been shown yet.
  EXPECT_EQ(Get<UIWTestMain>(m).creations, 1);
}

// A subclass with groups of its own, made the plain way: no rect transform, and placed off the layout.
class UIManagerWithPlainGroups final : public corvane::UIManager {
  ENGINE_OBJECT(UIManagerWithPlainGroups, corvane::UIManager)

 protected:
  // Hands over ownership of the group objects, together with the base class of the entities that
  // belong in each.
  std::vector<HierarchyGroup> GetHierarchyStructure() override {
    std::vector<HierarchyGroup> groups;
    for (const char* name : {"Screens", "Overlays"}) {
      auto group = std::make_unique<engine::SceneObject>(name);
      // An offset and a scale that differ from the defaults, so that the test can see the manager
      // reset them to 0 and 1.
      group->transform().SetLocalPosition(engine::Vec3(30.f, -40.f, 5.f));
      group->transform().SetLocalScale(engine::Vec3(2.f));
      groups.push_back({std::move(group), nullptr});
    }
    // The indices follow the list of names above: 0 is Screens, 1 is Overlays. The type is filled
    // in afterwards because the loop body is the same for both.
    groups[0].entityBase = &engine::TypeKeyOf<corvane::UIWindow>();
    // UIPanel is the common base of the panels, so a window-dependent panel and a pop-up both land
    // here, where the default layout would keep them apart.
    groups[1].entityBase = &engine::TypeKeyOf<corvane::UIPanel>();
    return groups;
  }
};

TEST_F(UIManagerTest, PlainGroupsOfASubclassAreMadeFullScreenRectsAndTakeTheirEntities) {
  UIManager& m = MakeManager<UIManagerWithPlainGroups>();
  // Enough steps for the entities outside the start-up batch, which come one per step.
  Frames(8);
  engine::SceneObject& root = m.gameObject();
  std::vector<std::string> names;
  for (int i = 0; i < root.childCount(); ++i) {
    engine::SceneObject& group = root.GetChild(i);
    names.push_back(group.GetName());
    SCOPED_TRACE(group.GetName());
    EXPECT_EQ(group.layer(), 5);
    auto* rect = group.transformAs<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMin(), engine::Vec2(0.f));
    EXPECT_EQ(rect->anchorMax(), engine::Vec2(1.f));
    EXPECT_EQ(rect->pivot(), engine::Vec2(0.5f));
    // Zero offsets with stretched anchors mean that the group is exactly as large as its parent.
    EXPECT_EQ(rect->offsetMin(), engine::Vec2(0.f));
    EXPECT_EQ(rect->offsetMax(), engine::Vec2(0.f));
    EXPECT_EQ(rect->localPosition(), engine::Vec3(0.f));
    EXPECT_EQ(rect->localScale(), engine::Vec3(1.f));
  }
  // The subclass named two groups; the manager puts its default parent before them and the fade
  // image after them.
  EXPECT_EQ(names, (Steps{"DefaultParent", "Screens", "Overlays", "FadeImage"}));
  auto groupOf = [&](corvane::UIEntity& e) { return e.gameObject().parent()->GetName(); };
  EXPECT_EQ(groupOf(Get<UIWTestMain>(m)), "Screens");
  EXPECT_EQ(groupOf(Get<UIPTestHud>(m)), "Overlays");
  EXPECT_EQ(groupOf(Get<UIPTestPopup>(m)), "Overlays");
  m.OpenWindow<UIWTestMain>().Forget();
  // Opening a window must work with the replaced layout too, not just the placing of entities.
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &Get<UIWTestMain>(m));
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(UIManagerTest, StartUpBatchAtOnceThenOneEntityPerUpdateStep) {
  // No frame runs before the checks that follow, so they see what the creation alone has done.
  UIManager& m = MakeManager();
  // The start-up batch exists, registered, at the end of the creation.
  EXPECT_NE(m.ResolveUIEntity<UIWTestMain>(), nullptr);
  EXPECT_NE(m.ResolveUIEntity<UIPTestHud>(), nullptr);
  EXPECT_NE(m.ResolveUIEntity<UIPTestSettings>(), nullptr);
  // The gameplay window is configured outside the start-up batch and must not exist yet.
  EXPECT_EQ(m.ResolveUIEntity<UIWTestGameplay>(), nullptr);
  EXPECT_EQ(corvane::Managers::Resolve<UIManager>(), &m);

  std::vector<int> registered;
  // Counts how many of the five later entities are registered; each comparison adds 0 or 1.
  auto count = [&] {
    int n = 0;
    for (const engine::TypeKey* t :
         {&engine::TypeKeyOf<UIWTestGameplay>(), &engine::TypeKeyOf<UIPTestPopup>(), &engine::TypeKeyOf<UIPTestPlain>(),
          &engine::TypeKeyOf<UIPTestCoins>(), &engine::TypeKeyOf<UIWTestResult>()})
      n += m.ResolveUIEntity(*t) != nullptr;
    return n;
  };
  // Two steps more than there are entities, so the count is also seen to stay at five.
  for (int i = 0; i < 7; ++i) {
    Frames(1);
    registered.push_back(count());
  }
  // The creation was outside a frame: the yield after the batch ends at the first update step, which
  // creates the first of the rest; then one a step.
  EXPECT_EQ(registered, (std::vector<int>{1, 2, 3, 4, 5, 5, 5}));

  // Information lines, in creation order.
  std::vector<std::string> instantiated;
  // Keeps the part before the arrow: a line "[UIManager]: UIWMain => instantiated at ..." becomes
  // "[UIManager]: UIWMain". The time behind it varies and could not be compared.
  for (const auto& r : log().Records())
    if (r.text.find(" => instantiated at ") != std::string::npos) instantiated.push_back(r.text.substr(0, r.text.find(" =>")));
  EXPECT_EQ(instantiated, (Steps{"[UIManager]: UIWMain", "[UIManager]: UIPHud", "[UIManager]: UIPSettings",
                                 "[UIManager]: UIWGameplay", "[UIManager]: UIPPopup", "[UIManager]: UIPPlain",
                                 "[UIManager]: UIPCoins", "[UIManager]: UIWResult"}));
  bool registeredLine = false;
  // Searching backwards from position 0 can match at the start alone, so this is a test for a
  // prefix. One matching record is enough.
  for (const auto& r : log().Records())
    registeredLine |= r.text.rfind("[UIManager]: UIWGameplay => registered at ", 0) == 0 &&
                      r.text.find(" -> frame = ") != std::string::npos;
  EXPECT_TRUE(registeredLine);
}

TEST_F(UIManagerTest, EntitiesCreatedAfterTheManagerWasDisabledAndEnabledAgainAreRegistered) {
  UIManager& m = MakeManager();
  // One step registers the gameplay window and leaves four entities to come, so the manager is
  // switched off in the middle of its creation loop.
  Frames(1);
  ASSERT_NE(m.ResolveUIEntity<UIWTestGameplay>(), nullptr);
  m.SetEnabled(false);
  m.SetEnabled(true);
  Frames(8);
  // Switching the manager off and on must not cost it its place among the registered managers.
  EXPECT_EQ(corvane::Managers::Resolve<UIManager>(), &m);
  for (const engine::TypeKey* t : {&engine::TypeKeyOf<UIPTestPopup>(), &engine::TypeKeyOf<UIPTestPlain>(),
                                   &engine::TypeKeyOf<UIPTestCoins>(), &engine::TypeKeyOf<UIWTestResult>()})
    EXPECT_NE(m.ResolveUIEntity(*t), nullptr) << t->Name();
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(UIManagerTest, WithTheLogOffOnlyWarningsAndErrorsAreWritten) {
  UIManager& m = MakeManager("ui/ui_config.asset.json", [](UIManager& u) { u._logEnabled = false; });
  Frames(8);
  // Closing with nothing open provokes a warning, which must be written even with the log off.
  m.CloseCurrentWindow(true).Forget();
  for (const auto& r : log().Records()) EXPECT_NE(r.level, LogLevel::Info) << r.text;
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "[UIManager]: Nothing to close. There is no open window."));
}

TEST_F(UIManagerTest, ActiveButtonsOfEveryEntityExecuteTheClickCommandOncePerClick) {
  UIManager& m = MakeReadyManager();
  int clicks = 0;
  // The bag owns the subscription, so it must live as long as the clicks are counted.
  engine::SubscriptionBag bag;
  bag += m.UiButtonClicked.Subscribe([&] { ++clicks; });
  UIWTestMain& main = Get<UIWTestMain>(m);
  // The spare button was switched off when the buttons were collected.
  EXPECT_EQ(main.boundButtonCount(), 1u);
  m.OpenWindow(main).Forget();
  engine::SceneObject& root = main.gameObject();
  auto* play = root.GetChild(0).GetComponent<engine::Button>();
  auto* spare = root.GetChild(1).GetComponent<engine::Button>();
  // Raises the click event directly, without pointer input or an event system.
  play->onClick.Invoke();
  EXPECT_EQ(clicks, 1);
  // Buttons are collected once, at creation. Switching the spare one on later does not bind it, so
  // the count stays at 1.
  root.GetChild(1).SetActive(true);
  spare->onClick.Invoke();
  EXPECT_EQ(clicks, 1);
  // Hiding does not end the binding.
  m.CloseWindow(main).Forget();
  m.OpenWindow(main).Forget();
  play->onClick.Invoke();
  // Two and not three: opening the window again must not bind the same button a second time.
  EXPECT_EQ(clicks, 2);
}

TEST_F(UIManagerTest, ShowAndHideRunTheSevenStepsInOrder) {
  UIManager& m = MakeReadyManager();
  UIWTestMain& main = Get<UIWTestMain>(m);
  TakeJournal();
  engine::Task<> open = m.OpenWindow(main);
  EXPECT_TRUE(open.IsCompleted());
  // The window's panels are shown completely between its OnShowBegin and its own animation. The
  // object is already active when OnShowBegin runs.
  EXPECT_EQ(TakeJournal(), (Steps{"UIWMain:OnShowBegin active=1",
                                  "UIPHud:OnShowBegin active=1", "UIPHud:ShowAnimation",
                                  "UIPHud:show animation cleared", "UIPHud:OnShowEnd",
                                  "UIPSettings:OnShowBegin active=1", "UIPSettings:ShowAnimation",
                                  "UIPSettings:show animation cleared", "UIPSettings:OnShowEnd",
                                  "UIWMain:ShowAnimation", "UIWMain:show animation cleared", "UIWMain:OnShowEnd"}));
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &main);
  // The HUD and the settings panel, both brought up by the main window.
  EXPECT_EQ(m.ShowedPanels().size(), 2u);

  // An empty gate lets the animation end at once. A fresh one holds it until the test sets its
  // result, which makes the middle of the hide visible.
  main.hideGate.emplace();
  engine::Task<> close = main.Close();
  EXPECT_FALSE(close.IsCompleted());
  // The steps stop at the animation. The window's object stays active until the animation is over,
  // or the player would not see it.
  EXPECT_EQ(TakeJournal(), (Steps{"UIWMain:showtime cleared", "UIWMain:buttons cleared", "UIWMain:OnHideBegin",
                                  "UIWMain:HideAnimation"}));
  EXPECT_TRUE(main.gameObject().activeSelf());
  main.hideGate->TrySetResult();
  EXPECT_TRUE(close.IsCompleted());
  // The last window gone: the window-dependent panel hides at once, the self-dependent one stays.
  EXPECT_EQ(TakeJournal(), (Steps{"UIWMain:hide animation cleared", "UIWMain:OnHideEnd active=1",
                                  "UIPHud:showtime cleared", "UIPHud:buttons cleared", "UIPHud:OnHideBegin",
                                  "UIPHud:hide animation cleared", "UIPHud:OnHideEnd active=1"}));
  EXPECT_FALSE(main.gameObject().activeSelf());
  EXPECT_TRUE(m.WindowsStack().empty());
  // With no window open the property holds an empty reference, so Get returns null.
  EXPECT_EQ(m.CurrentWindow().Value().Get(), nullptr);
  ASSERT_EQ(m.ShowedPanels().size(), 1u);
  // The settings panel was shown by the window but does not depend on it, so it outlives the last
  // window.
  EXPECT_EQ(m.ShowedPanels()[0].Get(), &Get<UIPTestSettings>(m));
}

TEST_F(UIManagerTest, HidingWithoutAnimationSkipsOnlyTheAnimation) {
  UIManager& m = MakeReadyManager();
  UIWTestMain& main = Get<UIWTestMain>(m);
  m.OpenWindow(main).Forget();
  TakeJournal();
  main.hideGate.emplace();  // would hold the hide if it were awaited
  // The gate was never resolved, so a completed task proves that the animation was not awaited.
  EXPECT_TRUE(main.Close(false).IsCompleted());
  Steps steps = TakeJournal();
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "UIWMain:HideAnimation"), steps.end());
  EXPECT_FALSE(main.gameObject().activeSelf());
}

TEST_F(UIManagerTest, TheStackShowsThePreviousWindowAgainOnClose) {
  UIManager& m = MakeReadyManager();
  UIWTestMain& main = Get<UIWTestMain>(m);
  UIWTestGameplay& gameplay = Get<UIWTestGameplay>(m);
  UIPTestHud& hud = Get<UIPTestHud>(m);
  m.OpenWindow(main).Forget();
  TakeJournal();
  // No gate is set, so the hide of the main window and the show of the next both finish within
  // this call.
  m.OpenWindow(gameplay).Forget();
  Steps steps = TakeJournal();
  // The main window hid with its animation first; the shared HUD panel was not shown again.
  ASSERT_FALSE(steps.empty());
  // The first step belongs to the old window: it has to leave before anything of the new one is
  // shown.
  EXPECT_EQ(steps[0], "UIWMain:showtime cleared");
  EXPECT_NE(std::find(steps.begin(), steps.end(), "UIWMain:HideAnimation"), steps.end());
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "UIPHud:OnShowBegin active=1"), steps.end());
  EXPECT_NE(std::find(steps.begin(), steps.end(), "UIPPopup:OnShowBegin active=1"), steps.end());
  ASSERT_EQ(m.WindowsStack().size(), 2u);
  // The hidden window keeps its place at the bottom of the stack, which is how closing the top one
  // finds it again.
  EXPECT_EQ(m.WindowsStack()[0].Get(), &main);
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &gameplay);
  EXPECT_FALSE(main.gameObject().activeSelf());
  // Both windows list the HUD, so it stays on screen through the change instead of hiding and
  // showing again.
  EXPECT_TRUE(hud.gameObject().activeSelf());
  EXPECT_TRUE(Get<UIPTestSettings>(m).gameObject().activeSelf());  // self-dependent: untouched

  m.CloseWindow(gameplay).Forget();
  ASSERT_EQ(m.WindowsStack().size(), 1u);
  // Closing the top entry makes the one below current and shows it again without another call.
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &main);
  EXPECT_TRUE(main.gameObject().activeSelf());
  EXPECT_TRUE(Get<UIPTestPopup>(m).gameObject().activeSelf());  // pop-up: untouched by window changes

  m.CloseCurrentWindow(true).Forget();
  EXPECT_TRUE(m.WindowsStack().empty());
  EXPECT_FALSE(hud.gameObject().activeSelf());
  EXPECT_TRUE(Get<UIPTestPopup>(m).gameObject().activeSelf());
  EXPECT_TRUE(Get<UIPTestSettings>(m).gameObject().activeSelf());
}

TEST_F(UIManagerTest, APanelTheNewWindowDoesNotListHidesAtOnceWithoutAnimation) {
  UIManager& m = MakeReadyManager();
  m.OpenWindow(Get<UIWTestMain>(m)).Forget();
  UIPTestCoins& coins = Get<UIPTestCoins>(m);
  // The coins panel is shown by hand on top of the main window; the gameplay window does not list
  // it.
  coins.Display().Forget();
  EXPECT_TRUE(coins.gameObject().activeSelf());
  TakeJournal();
  // The flag turns off the hide animation of the current window. The coins panel hides without one
  // in any case.
  m.OpenWindow<UIWTestGameplay>(false).Forget();
  Steps steps = TakeJournal();
  EXPECT_FALSE(coins.gameObject().activeSelf());
  EXPECT_NE(std::find(steps.begin(), steps.end(), "UIPCoins:OnHideBegin"), steps.end());
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "UIPCoins:HideAnimation"), steps.end());
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "UIWMain:HideAnimation"), steps.end());  // asked without
}

TEST_F(UIManagerTest, OpeningTheCurrentWindowAgainPushesItTwice) {
  UIManager& m = MakeReadyManager();
  UIWTestMain& main = Get<UIWTestMain>(m);
  main.Open().Forget();
  TakeJournal();
  main.Open().Forget();
  Steps steps = TakeJournal();
  // The window is hidden and then shown again, although it is the same one: the journal begins
  // with its hide and ends with its show.
  EXPECT_EQ(steps.front(), "UIWMain:showtime cleared");
  EXPECT_EQ(steps.back(), "UIWMain:OnShowEnd");
  // Each opening adds an entry, so the window must be closed twice before the stack is empty.
  EXPECT_EQ(m.WindowsStack().size(), 2u);
  EXPECT_TRUE(main.gameObject().activeSelf());
}

TEST_F(UIManagerTest, ClosingOrHidingAWindowNotOnTopIsRefused) {
  UIManager& m = MakeReadyManager();
  UIWTestMain& main = Get<UIWTestMain>(m);
  UIWTestGameplay& gameplay = Get<UIWTestGameplay>(m);
  m.CloseCurrentWindow(true).Forget();
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "[UIManager]: Nothing to close. There is no open window."));
  main.Open().Forget();
  gameplay.Open().Forget();
  // The main window is on the stack but below the gameplay window. Anything but the top counts as
  // not opened.
  main.Close().Forget();
  EXPECT_TRUE(log().Contains(LogLevel::Warning,
                             "[UIManager]: Couldn't close uitest::UIWTestMain window. It is not opened."));
  m.HideWindow(main, true).Forget();
  EXPECT_TRUE(log().Contains(LogLevel::Warning,
                             "[UIManager]: Couldn't hide uitest::UIWTestMain window. It is not opened."));
  // A refused call must leave both the stack and the current window as they were.
  EXPECT_EQ(m.WindowsStack().size(), 2u);
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &gameplay);
}

TEST_F(UIManagerTest, PanelsShowOnceAndHideOnce) {
  UIManager& m = MakeReadyManager();
  UIPTestPlain& plain = Get<UIPTestPlain>(m);
  TakeJournal();
  plain.Display().Forget();
  // Displaying a shown panel and hiding a hidden one must both be without effect, which the counts
  // below check.
  plain.Display().Forget();
  plain.Hide().Forget();
  plain.Hide().Forget();
  Steps steps = TakeJournal();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "UIPPlain:OnShowBegin active=1"), 1);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "UIPPlain:HideAnimation"), 1);  // with animation by default
  EXPECT_FALSE(plain.gameObject().activeSelf());

  // HideAllUI closes the current window and hides every panel, the kinds that windows never touch too.
  m.OpenWindow<UIWTestGameplay>().Forget();
  // Adds a panel that window changes leave alone, so that hiding everything has more to do than
  // closing a window.
  Get<UIPTestSettings>(m).Display().Forget();
  m.HideAllUI();
  EXPECT_TRUE(m.ShowedPanels().empty());
  EXPECT_TRUE(m.WindowsStack().empty());
}

TEST_F(UIManagerTest, WaitingForAClassThatRegistersLaterOrNever) {
  UIManager& m = MakeManager("ui/late_ui_config.asset.json");
  // Nothing in a start-up batch: the first entity is created before any yield.
  EXPECT_NE(m.ResolveUIEntity<UIPTestHud>(), nullptr);
  EXPECT_EQ(m.ResolveUIEntity<UIPTestSettings>(), nullptr);
  // The pop-up is not registered yet, so the call waits for its class to appear and then shows it.
  engine::Task<> shown = m.DisplayPanel<UIPTestPopup>();
  EXPECT_FALSE(shown.IsCompleted());
  Frames(5);
  EXPECT_TRUE(shown.IsCompleted());
  EXPECT_TRUE(Get<UIPTestPopup>(m).gameObject().activeSelf());

  engine::Task<> never = m.OpenWindow<UIWNotConfigured>();
  // The wait still runs after 29 seconds and is over by 30.5. The test class is in no
  // configuration, so nothing could end it earlier.
  engine().RunFor(29.0);
  EXPECT_FALSE(never.IsCompleted());
  engine().RunFor(1.5);
  // The task ends without a window being opened; the caller learns of the failure from the log
  // alone.
  EXPECT_TRUE(never.IsCompleted());
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "[UIManager]: Awaiting for UI Entity (uitest::UIWNotConfigured) registration timed out!"));
  EXPECT_EQ(m.CurrentWindow().Value().Get(), nullptr);
}

TEST_F(UIManagerTest, BadConfigurationEntriesAreReportedAndTheRestIsCreated) {
  UIManager& m = MakeManager("ui/bad_ui_config.asset.json");
  Frames(2);
  // This entry names a template without a UI entity. It is reported and skipped, and the entries
  // after it are still handled.
  EXPECT_TRUE(log().Contains(LogLevel::Error, "[UIConfig]: JustAnImage should contain attached UIWindow script."));
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "[UIManager]: Couldn't register ui entity uitest::UIPTestHud -> Another instance of "
                             "this entity is already registered."));
  UIPTestHud& hud = Get<UIPTestHud>(m);
  // Index 2 is the group of window-dependent panels, behind the default parent and the windows. A
  // child count of 1 means that the refused HUD was removed from the scene as well.
  EXPECT_EQ(m.gameObject().GetChild(2).childCount(), 1);  // the duplicate is gone
  // The first instance must still work after its duplicate has been refused.
  hud.Display().Forget();
  EXPECT_TRUE(hud.gameObject().activeSelf());
}

TEST_F(UIManagerTest, ADuplicateWhoseCreationTakesTimeIsRefusedToo) {
  UIManager& m = MakeManager("ui/dup_slow_config.asset.json");
  // Leaves time for a creation that spans several frames, during which both instances exist side
  // by side.
  engine().RunFor(0.5);
  EXPECT_NE(m.ResolveUIEntity<UIPTestSlow>(), nullptr);
  EXPECT_EQ(m.gameObject().GetChild(0).childCount(), 1);  // the duplicate is gone
  // Compares the whole list of errors, so the duplicate is reported once and nothing else goes
  // wrong.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (Steps{"[UIManager]: Couldn't register ui entity uitest::UIPTestSlow -> Another instance of this "
                   "entity is already registered."}));
}

TEST_F(UIManagerTest, LoadingTheConfigurationEmptiesEntriesWithoutAnEntityOnly) {
  // Loads the asset without a manager, so what the log shows comes from the loading alone.
  auto good = assets().Load<corvane::UIConfig>("ui/ui_config.asset.json");
  ASSERT_NE(good, nullptr);
  // Nine entries, of which the one at index 2 is empty; that leaves the eight entities that the
  // start-up test sees created.
  EXPECT_EQ(good->UIEntities.size(), 9u);
  EXPECT_EQ(good->UIEntities[2].Prefab, nullptr);  // empty from the start, and not reported
  EXPECT_TRUE(log().Lines().empty());
  auto bad = assets().Load<corvane::UIConfig>("ui/bad_ui_config.asset.json");
  ASSERT_NE(bad, nullptr);
  // The unusable entry is emptied but not removed, so the entries behind it keep their index.
  EXPECT_EQ(bad->UIEntities[0].Prefab, nullptr);
  EXPECT_NE(bad->UIEntities[1].Prefab, nullptr);
  EXPECT_EQ(log().Lines(), (Steps{"[UIConfig]: JustAnImage should contain attached UIWindow script."}));
}

TEST_F(UIManagerTest, AConfigurationNamingAMissingTemplateIsRefusedWholeAndTheGameGoesOn) {
  MakeManager("ui/missing_ui_config.asset.json");
  // The path in the message counts from zero, so entry 1 is the second one in the list.
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "ui/missing_ui_config.asset.json: /UIEntities/1/Prefab: missing file "
                             "'ui/missing_window.prefab.json'"));
  // One missing template makes the whole asset fail to load, and the manager then acts as if no
  // configuration had been given.
  EXPECT_TRUE(log().Contains(LogLevel::Error, "[UIManager]: UIConfig should be stated!"));
  Frames(3);
  EXPECT_EQ(corvane::Managers::Resolve<UIManager>(), nullptr);
}

TEST_F(UIManagerTest, AFailedCreationLeavesOnlyThatEntityUnregistered) {
  UIManager& m = MakeManager("ui/failing_ui_config.asset.json");
  Frames(2);
  // The failed creation leaves its type unresolved, while the HUD from the same configuration is
  // registered as usual.
  EXPECT_EQ(m.ResolveUIEntity<UIPTestFailing>(), nullptr);
  EXPECT_NE(m.ResolveUIEntity<UIPTestHud>(), nullptr);
  // The exception thrown during creation ends up in the log and does not reach the code that runs
  // the frames.
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unhandled exception in task: no layout"));
}

TEST_F(UIManagerTest, WithoutAConfigurationTheManagerRemovesItself) {
  MakeManager("");
  EXPECT_TRUE(log().Contains(LogLevel::Error, "[UIManager]: UIConfig should be stated!"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "[UIManager]: Self destructed."));
  // After this frame the manager that removed itself can no longer be resolved.
  Frames(1);
  EXPECT_EQ(corvane::Managers::Resolve<UIManager>(), nullptr);
  log().Clear();
  // Without a manager the facade returns null or does nothing, and writes a line each time.
  EXPECT_EQ(corvane::UIM::ResolveUIEntity<UIWTestMain>(), nullptr);
  corvane::UIM::SetFadeColor(engine::Color(1.f));
  // Lists lines of every level, so the two calls wrote these two lines and nothing more.
  EXPECT_EQ(log().Lines(), (Steps{"[MUI]: Action failed. UI Manager is not initialized yet.",
                                  "[MUI]: Action failed. UI Manager is not initialized yet."}));
}

TEST_F(UIManagerTest, TheFacadeForwardsToTheRegisteredManager) {
  UIManager& m = MakeReadyManager();
  EXPECT_EQ(corvane::UIM::ResolveUIEntity<UIWTestMain>(), &Get<UIWTestMain>(m));
  engine::Task<UIPTestPopup*> popup = corvane::UIM::ResolveUIEntityAsync<UIPTestPopup>();
  // The class is registered already, so the task is complete without a frame. The check stops the
  // test before it reads a result that is not there.
  ASSERT_TRUE(popup.IsCompleted());
  EXPECT_EQ(popup.Result(), &Get<UIPTestPopup>(m));
  corvane::UIM::OpenWindow<UIWTestGameplay>().Forget();
  // Asking the manager itself shows that the facade acted on this instance.
  EXPECT_EQ(m.CurrentWindow().Value().Get(), &Get<UIWTestGameplay>(m));
}

}  // namespace uitest
