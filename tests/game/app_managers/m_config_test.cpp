/*
 * Checks how MConfig takes its config assets and whether it then becomes reachable, plus the
 * values those assets carry. The manager tests build MConfig through the fixture, with a callback
 * that hands over the assets, then compare what Managers::Resolve returns and what reached the
 * log: a full set registers silently, a missing required asset logs errors and leaves the manager
 * unregistered. Further tests load the shipped files through assets(), and the plain TEST cases
 * check fresh CoreConfig defaults, Int2 and interval clamping without the services fixture.
 */
#include "game/app_managers/m_config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/instantiate.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/utilities/int2.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;
using game::MConfig;

class MConfigTest : public ServicesTest {};

TEST_F(MConfigTest, RegistersWithTheThreeRequiredAssetsAndNoCurves) {
  MConfig& m = Make<MConfig>("MConfig", [&](MConfig& c) {
    c.SetDevConfig(std::make_shared<game::DevConfig>());
    c.SetCoreConfig(std::make_shared<game::CoreConfig>());
    c.SetLevelsConfig(std::make_shared<game::LevelsConfig>());
  });
  // No frame runs between Make and this line, so registration has to be finished by the time Make
  // returns.
  EXPECT_EQ(corvane::Managers::Resolve<MConfig>(), &m);
  EXPECT_NE(m.Dev(), nullptr);
  EXPECT_NE(m.Core(), nullptr);
  EXPECT_NE(m.Levels(), nullptr);
  // Curves were left out above, and the empty log shows that this costs neither an error nor a
  // warning.
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(MConfigTest, EachMissingAssetIsNamedThenTheManagerGivesUp) {
  struct Case {
    bool dev, core, levels;
    std::vector<std::string> errors;
  };
  const std::string devLine = "<b>[MConfig]:</b> DevConfig is not stated";
  const std::string coreLine = "<b>[MConfig]:</b> CoreConfig is not stated";
  const std::string levelsLine = "<b>[MConfig]:</b> LevelsConfig is not stated";
  const std::string gaveUp = "<b>[MConfig]:</b> Couldn't initialize due to errors";
  // The errors follow the fixed order dev, core, levels. With {false, true, false} the log holds
  // the dev line, the levels line and then the single verdict.
  const std::vector<Case> cases = {
      {false, true, true, {devLine, gaveUp}},
      {true, false, true, {coreLine, gaveUp}},
      {true, true, false, {levelsLine, gaveUp}},
      // Every check runs even after one failed; the verdict comes once.
      {false, true, false, {devLine, levelsLine, gaveUp}},
      {false, false, false, {devLine, coreLine, levelsLine, gaveUp}},
  };
  for (const Case& c : cases) {
    // The comparison below is on the whole list of errors, so lines left from the previous case
    // would fail it.
    log().Clear();
    MConfig& m = Make<MConfig>("MConfig", [&](MConfig& cfg) {
      if (c.dev) cfg.SetDevConfig(std::make_shared<game::DevConfig>());
      if (c.core) cfg.SetCoreConfig(std::make_shared<game::CoreConfig>());
      if (c.levels) cfg.SetLevelsConfig(std::make_shared<game::LevelsConfig>());
      cfg.SetCurvesConfig(std::make_shared<game::CurvesConfig>());
    });
    EXPECT_EQ(log().Lines(LogLevel::Error), c.errors);
    EXPECT_EQ(corvane::Managers::Resolve<MConfig>(), nullptr);
    engine::Engine::DestroyNow(m.gameObject());
  }
}

TEST_F(MConfigTest, WaitersOfAnUnregisteredConfigTimeOutAfterThirtySecondsAndTheLoopGoesOn) {
  // Made without assets, so set-up logs four errors: three missing assets and the verdict. That is
  // why the timeout lines sit at indexes 4 and 5.
  Make<MConfig>("MConfig");
  engine::Task<MConfig*> lookup = corvane::Managers::ResolveAsync<MConfig>();
  engine().RunFor(29.9);
  EXPECT_FALSE(lookup.IsCompleted());
  // 29.9 + 0.2 = 30.1 seconds, so the two checks bracket the thirty-second limit closely.
  engine().RunFor(0.2);
  ASSERT_TRUE(lookup.IsCompleted());
  EXPECT_EQ(lookup.Result(), nullptr);
  const auto errors = log().Lines(LogLevel::Error);
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_EQ(errors[4], "[ManagersContainer]: Awaiting for game::MConfig Manager timed out!");
  // rfind with start position 0 can match at index 0 alone, so this is a starts-with test that
  // leaves the trace text itself open.
  EXPECT_EQ(errors[5].rfind("StackTrace: ", 0), 0u) << errors[5];
  const int before = engine::Time::frameCount();
  Frames(5);
  EXPECT_EQ(engine::Time::frameCount(), before + 5);
}

TEST_F(MConfigTest, TheShippedManagerTemplateRegistersWithTheShippedAssets) {
  auto tmpl = assets().Load<engine::Template>("prefabs/managers/m_config.prefab.json");
  ASSERT_NE(tmpl, nullptr);
  engine::Instantiate(*tmpl);
  MConfig& m = Registered<MConfig>();
  ASSERT_NE(m.Core(), nullptr);
  ASSERT_NE(m.Levels(), nullptr);
  EXPECT_EQ(m.Levels()->Levels.size(), 12u);
  EXPECT_GT(m.Core()->hookMaxLength, 0.f);
  // front() is reached on failure alone, when the log has a line; on an empty list it would be
  // undefined.
  EXPECT_TRUE(log().Lines().empty()) << log().Lines().front();
}

// These are the values of an object no file was loaded into. A shipped asset may override them:
// ropeShootSpeed is 12 here and 30 in configs/core.asset.json.
TEST(CoreConfigTest, AFreshAssetStartsWithTheDeclaredDefaults) {
  game::CoreConfig c;
  EXPECT_FLOAT_EQ(c.hookMaxLength, 18.5f);
  EXPECT_FLOAT_EQ(c.aimSphereCastRadius, 0.25f);
  EXPECT_FLOAT_EQ(c.dragMagnitudeForBreakAimLock, 35.f);
  EXPECT_FLOAT_EQ(c.distForBreakAimLock, 12.f);
  EXPECT_FALSE(c.rotateAfterJump);
  EXPECT_FLOAT_EQ(c.rotationSpeed, 5.f);
  EXPECT_FLOAT_EQ(c.ropeShootSpeed, 12.f);
  EXPECT_EQ(c.ropeQuality, 500);
  EXPECT_FLOAT_EQ(c.springMinDist, 0.1f);
  EXPECT_FLOAT_EQ(c.springMaxDist, 0.2f);
  EXPECT_FLOAT_EQ(c.springForce, 150.f);
  EXPECT_FLOAT_EQ(c.springDamper, 70.f);
  EXPECT_FLOAT_EQ(c.springMassScale, 4.5f);
  EXPECT_FLOAT_EQ(c.bulletLifeTime, 5.f);
  EXPECT_FLOAT_EQ(c.bulletSpeed, 15.f);
  EXPECT_FLOAT_EQ(c.delayForJump, 0.5f);
  EXPECT_FLOAT_EQ(c.grapEnemyDuration, 1.f);
  EXPECT_FLOAT_EQ(c.playerAndCamRotateDurationAfterJump, 0.5f);
  EXPECT_FLOAT_EQ(c.jumpDuration, 0.8f);
  EXPECT_EQ(c.suckerPrefab, nullptr);
}

TEST(Int2Test, TextFormStaticsAndEquality) {
  EXPECT_EQ(corvane::Int2(3, -7).ToString(),
            "(<color=red><b>3</b></color>:<color=#00db03><b>-7</b></color>)");
  EXPECT_EQ(corvane::Int2::zero, corvane::Int2(0, 0));
  EXPECT_EQ(corvane::Int2::right, corvane::Int2(1, 0));
  EXPECT_EQ(corvane::Int2::up, corvane::Int2(0, 1));
  EXPECT_EQ(corvane::Int2::one, corvane::Int2(1, 1));
  EXPECT_NE(corvane::Int2(1, 2), corvane::Int2(2, 1));
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

class ShippedConfigsTest : public ServicesTest {};

TEST_F(ShippedConfigsTest, EveryGeneralAssetLoadsWithItsShippedValues) {
  auto dev = assets().Load<game::DevConfig>("configs/dev.asset.json");
  auto curves = assets().Load<game::CurvesConfig>("configs/curves.asset.json");
  auto core = assets().Load<game::CoreConfig>("configs/core.asset.json");
  auto levels = assets().Load<game::LevelsConfig>("configs/levels.asset.json");
  ASSERT_TRUE(dev && curves && core && levels);
  EXPECT_FALSE(dev->EnableDevPanel || dev->SkipTutorial || dev->DisableAds);
  ASSERT_EQ(curves->CurvePresets.size(), 2u);
  EXPECT_FLOAT_EQ(curves->CurvePresets.at(game::CurveType::Preset2).Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(core->ropeShootSpeed, 30.f);
  EXPECT_EQ(core->ropeAffectCurve.keys().size(), 3u);
  EXPECT_EQ(levels->WhenAllLevelsCompletedChoose, game::OnAllCompletedChoose::LoopInterval);
  EXPECT_EQ(levels->Interval, corvane::Int2(2, 11));
  EXPECT_TRUE(log().Lines().empty());
}

TEST(LevelsConfigTest, EditingClampsTheIntervalIntoTheList) {
  game::LevelsConfig c;
  for (int i = 0; i < 4; ++i) c.Levels.push_back(std::make_shared<engine::Template>());
  // Four levels give indexes 0 to 3, so -2 rises to 0 and 9 drops to 3.
  c.Interval = {-2, 9};
  c.ClampInterval();
  EXPECT_EQ(c.Interval, corvane::Int2(0, 3));
  c.Interval = {3, 1};  // clamping keeps each end inside, it does not order them
  c.ClampInterval();
  EXPECT_EQ(c.Interval, corvane::Int2(3, 1));
  // Both 3 and 1 are valid indexes, yet the range runs backwards, so it does not fit.
  EXPECT_FALSE(c.IntervalFitsLevels());
  c.Levels.clear();
  // With no levels there is no last index; both ends fall to 0 instead of -1.
  c.ClampInterval();
  EXPECT_EQ(c.Interval, corvane::Int2(0, 0));
}

}  // namespace
}  // namespace gametest
