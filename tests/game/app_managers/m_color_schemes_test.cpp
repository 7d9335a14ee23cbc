/*
 * Checks which colour scheme the manager picks under each change logic, and that the shared
 * materials are recoloured and restored with it. The fixture builds a config in memory around two
 * materials; a test sets the logic, creates the manager, then the services it waits for. From
 * there the tests mostly fire the level-reload and round-finished events by hand and read back the
 * current scheme and the material colours. The saved level has to be written before the data
 * manager is made, since the progression logic starts from it. The last test needs none of this
 * and tidies a scheme on its own.
 */
#include "game/app_managers/m_color_schemes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/render/material.hpp"
#include "framework/modules/data/prefs_codec.hpp"
#include "game/configs/color_scheme.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::Color;
using engine::LogLevel;
using game::ColorSchemeChangeLogic;
using game::ColorSchemes;
using game::MColorSchemes;

// All five colours differ, so a colour read back from a material tells exactly whether a default
// or which scheme put it there.
const Color kRedDefault{0.5f, 0.f, 0.f, 1.f};
const Color kBlueDefault{0.f, 0.f, 0.5f, 1.f};
const Color kScheme1Red{1.f, 0.2f, 0.2f, 1.f};
const Color kScheme1Blue{0.2f, 0.2f, 1.f, 1.f};
const Color kScheme3Blue{0.1f, 0.9f, 0.9f, 1.f};

std::shared_ptr<engine::Material> NewMaterial(const std::string& name, const Color& c) {
  auto m = std::make_shared<engine::Material>();
  m->SetName(name);
  m->SetColor(c);
  return m;
}

// Two shared materials; scheme 1 recolours both, scheme 2 has no entry, scheme 3 recolours only Blue.
// The managers it waits for are built on demand, after it, as the scene would in any order.
class MColorSchemesTest : public ServicesTest {
 protected:
  MColorSchemesTest() {
    // A fixed seed makes the random picks repeatable, so the tests that expect all three schemes
    // to turn up cannot fail by chance.
    engine::Random::Seed(20261222);
    auto scheme1 = std::make_shared<game::ColorScheme>();
    scheme1->ColoredMaterialsList = {red_, blue_};
    scheme1->SchemeColors = {{"Red", red_, kScheme1Red}, {"Blue", blue_, kScheme1Blue}};
    auto scheme3 = std::make_shared<game::ColorScheme>();
    scheme3->ColoredMaterialsList = {blue_};
    scheme3->SchemeColors = {{"Blue", blue_, kScheme3Blue}};
    config_ = std::make_shared<game::ColorSchemesConfig>();
    config_->MaterialsSchemes[ColorSchemes::ColorScheme1] = scheme1;
    config_->MaterialsSchemes[ColorSchemes::ColorScheme3] = scheme3;
  }

  MColorSchemes& MakeSchemes(bool withConfig = true) {
    return Make<MColorSchemes>("MColorSchemes", [&](MColorSchemes& m) {
      if (withConfig) m._schemesConfig = config_;
    });
  }
  // The saved progress at `level` (as a previous run left it), then the level and round managers.
  void MakeServices(int level = 0) {
    // This comes before MakeData so that the data manager finds the level already saved when it is
    // built.
    SaveLevel(level);
    MakeData();
    MakeConfig();
    world_ = &MakeWorld();
    game_ = &Make<game::MGame>("MGame");
  }
  // Sets the config before the manager exists and builds the services after it. The manager must
  // be registered on return, so a test can read the current scheme at once. With interval 1 and
  // level 5, for example, it starts in scheme 3.
  MColorSchemes& Ready(ColorSchemeChangeLogic logic, int interval = 1, int level = 0) {
    config_->ChangeLogic = logic;
    config_->Interval = interval;
    MColorSchemes& schemes = MakeSchemes();
    MakeServices(level);
    EXPECT_EQ(corvane::Managers::Resolve<MColorSchemes>(), &schemes);
    return schemes;
  }
  // Writes the stored preference directly, so it works before there is a data manager.
  static void SaveLevel(int level) { corvane::PrefsCodec::SetInt("Level", level); }
  // Fires only the event; no level is built. `world_` is null until MakeServices has run, and the
  // same holds for `game_` in Finish.
  void Reload() { world_->LevelReloading.Execute(); }
  void Finish(bool victory) { game_->OnRoundFinished.Execute(victory); }
  static ColorSchemes Current(const MColorSchemes& m) { return m.CurrentColorScheme().Value(); }

  // These initialisers run before the constructor body, which already puts both materials into the
  // schemes. Each test has its own fixture object, so no recolouring carries over to the next
  // test.
  std::shared_ptr<engine::Material> red_ = NewMaterial("Red", kRedDefault);
  std::shared_ptr<engine::Material> blue_ = NewMaterial("Blue", kBlueDefault);
  std::shared_ptr<game::ColorSchemesConfig> config_;
  game::MWorld* world_ = nullptr;
  game::MGame* game_ = nullptr;
};

TEST_F(MColorSchemesTest, WithoutConfigItLogsAndNeverRegisters) {
  MakeSchemes(false);
  // The services are all present here, which leaves the unset config as the only reason for not
  // registering.
  MakeServices();
  EXPECT_EQ(log().Lines(LogLevel::Error), (std::vector<std::string>{
                                              "[ColorSchemesManager]: color schemes config is not stated"}));
  EXPECT_EQ(corvane::Managers::Resolve<MColorSchemes>(), nullptr);
  EXPECT_EQ(red_->color(), kRedDefault);
}

TEST_F(MColorSchemesTest, LevelFormulaCyclesEachSchemeForIntervalLevels) {
  struct Case {
    int level, interval;
    ColorSchemes expected;
  };
  // The scheme index is (level / interval) % 3. Level 5 at interval 2 gives 5 / 2 = 2, the third
  // scheme; level 6 gives 3 % 3 = 0, the first again. In the last two rows an interval treated as
  // 1 would give 7 % 3 = 1, the second scheme, so they show that zero and negative intervals
  // really fall back to the first.
  const std::vector<Case> cases = {
      {0, 1, ColorSchemes::ColorScheme1}, {1, 1, ColorSchemes::ColorScheme2}, {2, 1, ColorSchemes::ColorScheme3},
      {3, 1, ColorSchemes::ColorScheme1},  // wraps round
      {1, 2, ColorSchemes::ColorScheme1}, {2, 2, ColorSchemes::ColorScheme2}, {5, 2, ColorSchemes::ColorScheme3},
      {6, 2, ColorSchemes::ColorScheme1},  // integer division first, then the modulo
      {7, 0, ColorSchemes::ColorScheme1},  // an interval of 0 means the first scheme
      {7, -3, ColorSchemes::ColorScheme1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MColorSchemes::SchemeForLevel(c.level, c.interval), c.expected) << c.level << " / " << c.interval;
}

TEST_F(MColorSchemesTest, ProgressionStartsFromTheSavedLevelAndReloadsFollowIt) {
  // Level 5 gives 5 % 3 = 2, the third scheme; level 6 below gives 0, the first.
  MColorSchemes& schemes = Ready(ColorSchemeChangeLogic::ChangeWithLevelProgression, 1, 5);
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme3);
  EXPECT_EQ(blue_->color(), kScheme3Blue);
  int notifications = 0;
  engine::SubscriptionBag bag;
  // SkipCurrent leaves out the value held at the time of subscribing, so the counter sees changes
  // only. The bag is declared after the counter and destroyed before it, so the callback never
  // outlives what it writes to.
  bag.Add(schemes.CurrentColorScheme().SkipCurrent().Subscribe([&](const ColorSchemes&) { ++notifications; }));
  // The saved level has not changed: same scheme, no notification.
  Reload();
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme3);
  EXPECT_EQ(notifications, 0);
  Registered<game::MData>().Level = 6;
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme3);  // only a reload changes it
  Reload();
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme1);
  EXPECT_EQ(notifications, 1);
}

TEST_F(MColorSchemesTest, ARealLevelLoadReloadsTheScheme) {
  MColorSchemes& schemes = Ready(ColorSchemeChangeLogic::ChangeWithLevelProgression, 1, 0);
  Registered<game::MData>().Level = 2;
  // Goes through the real load instead of firing the event by hand; the forgotten task gets two
  // frames to reach the reload.
  world_->LoadLevel().Forget();
  Frames(2);
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme3);
  EXPECT_EQ(blue_->color(), kScheme3Blue);
}

TEST_F(MColorSchemesTest, RandomEveryLevelNeverRepeatsTheSchemeOfTheLevelBefore) {
  MColorSchemes& schemes = Ready(ColorSchemeChangeLogic::RandomEveryLevel);
  // The scheme picked at start-up counts as seen, and the first reload must already differ from
  // it.
  std::set<ColorSchemes> seen{Current(schemes)};
  for (int i = 0; i < 60; ++i) {
    const ColorSchemes before = Current(schemes);
    Reload();
    EXPECT_NE(Current(schemes), before);
    seen.insert(Current(schemes));
  }
  EXPECT_EQ(seen.size(), 3u);
  // Rounds alone change nothing.
  const ColorSchemes now = Current(schemes);
  Finish(true);
  Finish(false);
  EXPECT_EQ(Current(schemes), now);
}

TEST_F(MColorSchemesTest, EveryXCompletedLevelsChangesAtTheLoadAfterEverySecondWin) {
  MColorSchemes& schemes = Ready(ColorSchemeChangeLogic::RandomEveryXCompletedLevels, 2);
  ColorSchemes scheme = Current(schemes);
  // Compares with the scheme at the previous call and then moves on, so each call answers for the
  // stretch since the last one. Leaving a call out would merge two stretches.
  auto changed = [&] {
    const bool c = Current(schemes) != scheme;
    scheme = Current(schemes);
    return c;
  };
  Finish(true);
  Reload();
  EXPECT_FALSE(changed()) << "one win";
  Finish(false);  // lost rounds neither count nor reset
  Reload();
  EXPECT_FALSE(changed()) << "a loss";
  Finish(true);
  EXPECT_FALSE(changed()) << "the change waits for the load";
  Reload();
  EXPECT_TRUE(changed()) << "second win";
  Reload();
  EXPECT_FALSE(changed()) << "the counter started again";
  // Three wins exceed the interval of 2 and the load resets the count to 0, not to 1. If the spare
  // win were kept, the single win that follows would make two and change the scheme again.
  Finish(true);
  Finish(true);
  Finish(true);  // a third win before the load is not carried over
  Reload();
  EXPECT_TRUE(changed());
  Finish(true);
  Reload();
  EXPECT_FALSE(changed());
}

TEST_F(MColorSchemesTest, ForcedSchemeIsWornAndNeverChanges) {
  config_->ForceSpecificScheme = true;
  config_->ForcedScheme = ColorSchemes::ColorScheme3;
  // This logic would change the scheme at every reload, so a scheme that stays put shows that the
  // forced one takes precedence.
  config_->ChangeLogic = ColorSchemeChangeLogic::RandomEveryLevel;
  MColorSchemes& schemes = MakeSchemes();
  MakeServices();
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme3);
  EXPECT_EQ(blue_->color(), kScheme3Blue);
  for (int i = 0; i < 5; ++i) {
    Finish(true);
    Reload();
  }
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme3);
}

TEST_F(MColorSchemesTest, EachChangeRestoresTheDefaultsBeforeRecolouringAndDisablingRestoresThem) {
  MColorSchemes& schemes = Ready(ColorSchemeChangeLogic::ChangeWithLevelProgression, 1, 0);
  game::MData& data = Registered<game::MData>();
  EXPECT_EQ(red_->color(), kScheme1Red);
  EXPECT_EQ(blue_->color(), kScheme1Blue);

  // Having no entry for a scheme does not mean leaving the materials alone: the colours of scheme
  // 1 must go.
  data.Level = 1;  // scheme 2: no entry, every material back to its default
  Reload();
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme2);
  EXPECT_EQ(red_->color(), kRedDefault);
  EXPECT_EQ(blue_->color(), kBlueDefault);

  // Red would still wear the colour of scheme 1 here if a change only painted the new entries
  // without restoring first.
  data.Level = 2;  // scheme 3 recolours only Blue
  Reload();
  EXPECT_EQ(red_->color(), kRedDefault);
  EXPECT_EQ(blue_->color(), kScheme3Blue);

  data.Level = 3;  // back to 1, and again: colours never drift
  Reload();
  EXPECT_EQ(red_->color(), kScheme1Red);
  EXPECT_EQ(blue_->color(), kScheme1Blue);

  // The materials are shared objects that outlast the manager's enabled state, so it has to hand
  // them back in their default colours.
  schemes.SetEnabled(false);
  EXPECT_EQ(red_->color(), kRedDefault);
  EXPECT_EQ(blue_->color(), kBlueDefault);
  // A re-enable picks the scheme again without saving a recoloured colour as a default.
  schemes.SetEnabled(true);
  EXPECT_EQ(red_->color(), kScheme1Red);
  // The second disabling is the real check: had the re-enable stored kScheme1Red as the default,
  // red would keep it now.
  schemes.SetEnabled(false);
  EXPECT_EQ(red_->color(), kRedDefault);
}

TEST_F(MColorSchemesTest, AStartUpSchemeIsChosenAtRandomForTheRandomLogics) {
  std::set<ColorSchemes> seen;
  for (int run = 0; run < 30; ++run) {
    config_->ChangeLogic = run % 2 ? ColorSchemeChangeLogic::RandomEveryLevel
                                   : ColorSchemeChangeLogic::RandomEveryXCompletedLevels;
    MColorSchemes& schemes = MakeSchemes();
    // The services are built once and stay registered; later runs create only a new schemes
    // manager, which finds them waiting.
    if (run == 0) MakeServices();
    seen.insert(Current(schemes));
    // Destroyed at once, not at the end of a frame, so the next run never has two of these
    // managers side by side.
    engine::Engine::DestroyNow(schemes.gameObject());
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(MColorSchemesTest, WithoutTheLevelManagersTheStartSchemeStaysAfterTheTimeOut) {
  config_->ChangeLogic = ColorSchemeChangeLogic::ChangeWithLevelProgression;
  MColorSchemes& schemes = MakeSchemes();
  // Level 2 at the default interval leads to scheme 3. MData is the only service made, so the
  // waits for the level managers must run out.
  SaveLevel(2);
  MakeData();
  // The extra 0.1 seconds carries the clock safely past the time-out.
  engine().RunFor(corvane::ManagersContainer::DEFAULT_TIMEOUT + 0.1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "[ManagersContainer]: Awaiting for game::MWorld Manager timed out!"));
  EXPECT_EQ(Current(schemes), ColorSchemes::ColorScheme3);
  EXPECT_EQ(blue_->color(), kScheme3Blue);
}

TEST(ColorSchemeTidy, ListsAreBroughtIntoAgreement) {
  engine::LogCapture log;
  auto a = NewMaterial("A", Color(0.1f, 0.2f, 0.3f, 1.f));
  auto b = NewMaterial("B", Color(0.4f, 0.5f, 0.6f, 1.f));
  auto c = NewMaterial("C", Color(1.f));
  game::ColorScheme scheme;
  // The null and the second `a` go, which leaves a and b. Of the colour entries, C is not listed
  // and the second one for `a` is a duplicate; the four dropped entries match the four warnings
  // expected below.
  scheme.ColoredMaterialsList = {a, nullptr, b, a};
  scheme.SchemeColors = {{"A", a, Color(1.f, 0.f, 0.f, 1.f)},
                         {"C", c, Color(0.f, 1.f, 0.f, 1.f)},  // not listed
                         {"A again", a, Color(0.f, 0.f, 1.f, 1.f)}};
  scheme.Tidy();
  ASSERT_EQ(scheme.ColoredMaterialsList.size(), 2u);
  EXPECT_EQ(scheme.ColoredMaterialsList[0], a);
  EXPECT_EQ(scheme.ColoredMaterialsList[1], b);
  ASSERT_EQ(scheme.SchemeColors.size(), 2u);
  EXPECT_EQ(scheme.SchemeColors[0].TargetMaterial, a);
  EXPECT_EQ(scheme.SchemeColors[0].ShemeColor, Color(1.f, 0.f, 0.f, 1.f));  // the first entry stays
  EXPECT_EQ(scheme.SchemeColors[1].TargetMaterial, b);                     // made for the listed one
  EXPECT_EQ(scheme.SchemeColors[1].MaterialName, "B");
  // The added entry takes the material's own colour, so wearing this scheme leaves B looking as it
  // did.
  EXPECT_EQ(scheme.SchemeColors[1].ShemeColor, b->color());
  EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 4u);
  // Tidy lists stay as they are.
  log.Clear();
  // A second pass finds nothing to correct, so tidying repeatedly neither changes the lists nor
  // fills the log.
  scheme.Tidy();
  EXPECT_EQ(scheme.SchemeColors.size(), 2u);
  EXPECT_TRUE(log.Lines(LogLevel::Warning).empty());
}

}  // namespace
}  // namespace gametest
