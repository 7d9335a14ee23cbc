#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/components/c_enemy.hpp"
#include "game/level/level_data.hpp"
#include "game/ui/ui_safe_area.hpp"
#include "game/ui/uip_level_indicator.hpp"
#include "game/ui/uip_money_indicator.hpp"
#include "game/ui/uip_round_progress.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "game/ui/uiw_round_end.hpp"
#include "tests/game/ui/screens_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;

class HudPanelsTest : public ScreensTest {
 protected:
  void Open(const engine::TypeKey& window) {
    Registered<corvane::UIManager>().OpenWindow(window).Forget();
    Frames(1);
  }
  std::string LevelLabel() { return Get<engine::Text>(Entity<game::UIPLevelIndicator>().gameObject(), "SafeArea/Badge/Text").text(); }
  std::string MoneyLabel() { return Get<engine::Text>(Entity<game::UIPMoneyIndicator>().gameObject(), "SafeArea/Badge/Text").text(); }
};

// The labels follow the saved values only while their panel shows; each showing starts from the value
// of that moment. The round-end window lists the money but not the level.
TEST_F(HudPanelsTest, IndicatorsFollowTheSavedValuesOnlyWhileShown) {
  MakeGameScreens();
  Data().Money = 250;
  Open(game::UIWMain::StaticType());
  EXPECT_EQ(LevelLabel(), "Level 1") << "saved level 0 is the first level";
  EXPECT_EQ(MoneyLabel(), "250$");
  Data().Level = 3;
  EXPECT_EQ(LevelLabel(), "Level 4") << "at once";

  Open(game::UIWRoundEnd::StaticType());
  EXPECT_FALSE(Shown(Entity<game::UIPLevelIndicator>()));
  Data().Level = 6;
  Data().Money = 300;
  EXPECT_EQ(LevelLabel(), "Level 4") << "hidden: not following";
  EXPECT_EQ(MoneyLabel(), "300$") << "still shown with the round end";

  Open(game::UIWMain::StaticType());
  EXPECT_EQ(LevelLabel(), "Level 7");
}

// A level of `count` guards, the current level as far as the HUD can tell.
game::LevelData& MakeLevel(engine::Engine& engine, game::MWorld& world, int count, const std::string& name) {
  auto root = std::make_unique<engine::SceneObject>(name);
  auto& level = root->AddComponent<game::LevelData>();
  for (int i = 0; i < count; ++i) root->CreateChild("Guard" + std::to_string(i)).AddComponent<game::CEnemy>();
  engine.activeScene().Adopt(std::move(root));
  world.CurrentLevel = engine::Ref<game::LevelData>(&level);
  return level;
}
std::vector<game::CEnemy*> Guards(game::LevelData& level) {
  return level.gameObject().GetComponentsInChildren<game::CEnemy>();
}

// The bar shows guards down out of the level's guards, follows their deaths, and starts again with a
// new level; a level without guards shows an empty bar.
TEST_F(HudPanelsTest, RoundProgressCountsTheLevelsGuardsDown) {
  MakeGameScreens();
  auto& world = Registered<game::MWorld>();
  game::LevelData& level = MakeLevel(engine(), world, 4, "Four");
  Open(game::UIWGameplay::StaticType());
  auto& progress = Entity<game::UIPRoundProgress>();
  ASSERT_TRUE(Shown(progress));
  auto& count = Get<engine::Text>(progress.gameObject(), "SafeArea/Badge/Count");
  auto& fill = Get<engine::Image>(progress.gameObject(), "SafeArea/Badge/Bar/Fill");
  EXPECT_EQ(count.text(), "0 / 4");
  EXPECT_EQ(fill.fillAmount(), 0.f);

  Guards(level)[2]->IsDie = true;
  EXPECT_EQ(count.text(), "1 / 4") << "at once";
  engine().RunFor(game::UIPRoundProgress::FILL_EASE + 0.1);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0.25f) << "the bar eases after";
  for (game::CEnemy* guard : Guards(level)) guard->IsDie = true;
  engine().RunFor(game::UIPRoundProgress::FILL_EASE + 0.1);
  EXPECT_EQ(count.text(), "4 / 4");
  EXPECT_FLOAT_EQ(fill.fillAmount(), 1.f);

  MakeLevel(engine(), world, 0, "Empty");
  EXPECT_EQ(count.text(), "0 / 0");
  EXPECT_EQ(fill.fillAmount(), 0.f);
}

// A dead guard whose level is destroyed is not counted any more, and a hidden panel is not updated.
TEST_F(HudPanelsTest, RoundProgressForgetsDestroyedGuardsAndRestsWhileHidden) {
  MakeGameScreens();
  auto& world = Registered<game::MWorld>();
  game::LevelData& level = MakeLevel(engine(), world, 3, "Three");
  Open(game::UIWGameplay::StaticType());
  auto& progress = Entity<game::UIPRoundProgress>();
  auto& count = Get<engine::Text>(progress.gameObject(), "SafeArea/Badge/Count");
  Guards(level)[0]->IsDie = true;
  EXPECT_EQ(count.text(), "1 / 3");

  Open(game::UIWMain::StaticType());
  EXPECT_FALSE(Shown(progress));
  Guards(level)[1]->IsDie = true;
  EXPECT_EQ(count.text(), "1 / 3");
  engine::Engine::Destroy(Guards(level)[0]->gameObject());
  Frames(1);
  Open(game::UIWGameplay::StaticType());
  EXPECT_EQ(count.text(), "1 / 2") << "counted again on showing: one of the two left is down";
}

// Without its text the panel still fills the bar; the text stays hidden for good.
TEST_F(HudPanelsTest, RoundProgressWithoutTextHidesItForGood) {
  auto shipped = assets().Load<corvane::UIConfig>("ui/game_ui.asset.json");
  std::vector<engine::AssetRef<engine::Template>> templates;
  for (const auto& entry : shipped->UIEntities)
    templates.push_back(entry.Prefab->contentPath() == "ui/round_progress.prefab.json"
                            ? Variant("ui/round_progress.prefab.json",
                                      {{"", {{"components", {{{"type", "game::UIPRoundProgress"}, {"_withText", false}}}}}}})
                            : entry.Prefab);
  MakeScreens(std::move(templates));
  game::LevelData& level = MakeLevel(engine(), Registered<game::MWorld>(), 2, "Two");
  Open(game::UIWGameplay::StaticType());
  auto& progress = Entity<game::UIPRoundProgress>();
  EXPECT_FALSE(Child(progress.gameObject(), "SafeArea/Badge/Count").activeInHierarchy());
  Guards(level)[0]->IsDie = true;
  engine().RunFor(1.0);
  EXPECT_FLOAT_EQ(Get<engine::Image>(progress.gameObject(), "SafeArea/Badge/Bar/Fill").fillAmount(), 0.5f);
  Open(game::UIWMain::StaticType());
  Open(game::UIWGameplay::StaticType());
  EXPECT_FALSE(Child(progress.gameObject(), "SafeArea/Badge/Count").activeInHierarchy());
}

// The HUD's badges sit in the safe area: its rect spans the screen's safe part, and a notch pushes the
// level badge down.
TEST_F(HudPanelsTest, BadgesKeepToTheSafeArea) {
  struct Case {
    const char* why;
    engine::Rect safe;
    engine::Vec2 anchorMin, anchorMax;
  };
  const Case cases[] = {
      {"the whole screen is safe", {0.f, 0.f, kWidth, kHeight}, {0.f, 0.f}, {1.f, 1.f}},
      {"a notch of 60 px on top and 30 px at the bottom", {0.f, 30.f, kWidth, kHeight - 90.f},
       {0.f, 30.f / kHeight}, {1.f, (kHeight - 60.f) / kHeight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    engine::Screen::SetSafeArea(c.safe);
    auto& canvas = engine().CreateObject("Canvas");
    canvas.ReplaceTransform(std::make_unique<engine::RectTransform>());
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    engine::SceneObject& panel = canvas.AddChild(Shipped("ui/level_indicator.prefab.json")->Build());
    Frames(1);
    auto& safe = *Child(panel, "SafeArea").transformAs<engine::RectTransform>();
    EXPECT_EQ(safe.anchorMin(), c.anchorMin);
    EXPECT_EQ(safe.anchorMax(), c.anchorMax);
    engine::Vec3 corners[4];
    Child(panel, "SafeArea/Badge").transformAs<engine::RectTransform>()->GetWorldCorners(corners);
    EXPECT_LE(corners[1].y, c.safe.y + c.safe.height) << "the badge's top edge is below the notch";
    engine::Engine::Destroy(canvas);
    Frames(1);
  }
}

// On an object without a rect transform the safe area cannot apply: it says so and takes its object away.
TEST_F(HudPanelsTest, ASafeAreaWithoutARectTransformRemovesItsObject) {
  engine::SceneObject& plain = engine().CreateObject("Plain");
  engine::Ref<engine::SceneObject> ref(&plain);
  plain.AddComponent<game::UISafeArea>();
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "<b>[UISafeArea]:</b> Cannot apply safe area - no RectTransform found."));
}

}  // namespace
}  // namespace gametest
