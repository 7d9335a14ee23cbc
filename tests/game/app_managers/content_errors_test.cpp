// The game services over content that is broken the way a designer can break it: a configuration
// asset left unset, a level list the game cannot pick from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/content_root.hpp"
#include "engine/content/instantiate.hpp"
#include "framework/core/managers/managers.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;

// A copy of the shipped content in a directory of its own, for the test to break.
class BrokenContentTest : public ServicesTest {
 protected:
  // The process id in the name keeps test processes that run side by side out of each other's
  // copy. Whatever an aborted run left under the same name is removed first, because fs::copy
  // throws when a target file already exists.
  BrokenContentTest() : root_(fs::temp_directory_path() / ("corvane-content-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::copy(engine::ContentRoot::DefaultDir(), root_, fs::copy_options::recursive);
  }
  // The error_code overload reports a failed removal instead of throwing; an exception leaving a
  // destructor would end the whole test program.
  ~BrokenContentTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // `path` is relative to the copy, and its directory must already exist, since a stream creates
  // no directories. An existing file is replaced, and the temporary stream closes at the end of
  // the statement, so the text is on disk before anything loads it.
  void Write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }

  fs::path root_;
};

TEST_F(BrokenContentTest, MissingAssetsGiveEachManagersLinesThenTheTimeOutsAndTheLoopRunsOn) {
  Write("prefabs/managers/m_config.prefab.json",
        R"({"name": "MConfig", "components": [{"type": "MConfig", "_devConfig": "configs/dev.asset.json",
            "_levelsConfig": "configs/levels.asset.json"}]})");
  Write("prefabs/managers/m_dynamic_difficulty.prefab.json",
        R"({"name": "MDynamicDifficulty", "components": [{"type": "MDynamicDifficulty"}]})");
  engine::AssetDatabase content(root_);
  auto services = content.Load<engine::Template>("prefabs/managers/game_services.prefab.json");
  ASSERT_NE(services, nullptr);
  engine::Instantiate(*services);
  // The whole list is compared, so order and number count: the one unset reference costs MConfig
  // two lines, the difficulty manager one.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"<b>[MConfig]:</b> CoreConfig is not stated",
                                      "<b>[MConfig]:</b> Couldn't initialize due to errors",
                                      "[DynamicDifficultyManager]: Difficulty config is not stated"}));
  // Without this the three lines above would be counted with the time-outs below, giving 9 errors
  // instead of 6.
  log().Clear();

  engine::Task<> all = corvane::Managers::AllManagersRegistration();
  // The time-out is about 30 seconds: 29.9 stops just short of it with a silent log, and the next
  // 0.2 steps over it.
  engine().RunFor(29.9);
  EXPECT_TRUE(log().Lines().empty());
  engine().RunFor(0.2);
  // MWorld's wait and the start-up's wait for MConfig both give up.
  EXPECT_EQ(log().Count("[ManagersContainer]: Awaiting for game::MConfig Manager timed out!"), 2u);
  EXPECT_NE(corvane::Managers::Resolve<game::MWorld>(), nullptr) << "MWorld registers without a configuration";
  EXPECT_NE(corvane::Managers::Resolve<game::MGame>(), nullptr);
  EXPECT_FALSE(all.IsCompleted());
  // The start-up is still waiting at 30.1 seconds, now for MDynamicDifficulty. A second full
  // time-out is needed before the task ends, and it ends successfully although two managers never
  // came.
  engine().RunFor(30.1);
  ASSERT_TRUE(all.IsCompletedSuccessfully());
  EXPECT_EQ(log().Count("[ManagersContainer]: Awaiting for game::MDynamicDifficulty Manager timed out!"), 1u);
  // Two time-outs for MConfig and one for MDynamicDifficulty, at two lines each, make 6.
  EXPECT_EQ(log().Lines(LogLevel::Error).size(), 6u) << "each time-out: its line and the stack trace";

  // The game runs on; the first load says why it cannot build a level.
  const int before = engine::Time::frameCount();
  // Nobody awaits the forgotten task, so its exception reaches the log instead of this test.
  Registered<game::MWorld>().LoadLevel().Forget();
  Frames(10);
  EXPECT_EQ(engine::Time::frameCount(), before + 10);
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "Unhandled exception in task: MWorld has no LevelsConfig: MConfig did not register"));
}

TEST_F(BrokenContentTest, LevelListsTheGameCannotPickFromAreReportedWhenLoaded) {
  struct Case {
    std::string json;
    std::string error;
  };
  // With two levels the valid indices are 0 and 1: (1, 4) fails because 4 is not below 2, and (1,
  // 0) because x exceeds y. The last case counts levels from 0, so its second entry is reported as
  // level 1.
  const std::vector<Case> cases = {
      {R"({"type": "LevelsConfig", "Levels": []})",
       "configs/bad.asset.json: the level list is empty; at least one level template is needed"},
      {R"({"type": "LevelsConfig", "WhenAllLevelsCompletedChoose": "LoopInterval", "Interval": {"x": 1, "y": 4},
           "Levels": ["levels/courtyard.prefab.json", "levels/yard.prefab.json"]})",
       "configs/bad.asset.json: Interval (1, 4) must satisfy 0 <= x <= y < 2 for LoopInterval"},
      {R"({"type": "LevelsConfig", "WhenAllLevelsCompletedChoose": "RandomFromInterval",
           "Interval": {"x": 1, "y": 0}, "Levels": ["levels/courtyard.prefab.json", "levels/yard.prefab.json"]})",
       "configs/bad.asset.json: Interval (1, 0) must satisfy 0 <= x <= y < 2 for RandomFromInterval"},
      {R"({"type": "LevelsConfig", "Levels": ["levels/courtyard.prefab.json", "prefabs/managers/m_data.prefab.json"]})",
       "configs/bad.asset.json: level 1 (prefabs/managers/m_data.prefab.json) has no LevelData at its root"},
  };
  for (const Case& c : cases) {
    log().Clear();
    Write("configs/bad.asset.json", c.json);
    // Every case reuses one path, so each gets a database of its own and cannot be handed the
    // asset of the case before.
    engine::AssetDatabase content(root_);
    // A bad list is reported but still returned; the caller gets an object, not null.
    EXPECT_NE(content.Load<game::LevelsConfig>("configs/bad.asset.json"), nullptr);
    EXPECT_EQ(log().Lines(LogLevel::Error), std::vector<std::string>{c.error});
  }
  // An interval outside the list is fine while the mode does not use it.
  log().Clear();
  Write("configs/bad.asset.json",
        R"({"type": "LevelsConfig", "WhenAllLevelsCompletedChoose": "LoopAll", "Interval": {"x": 5, "y": 9},
            "Levels": ["levels/courtyard.prefab.json"]})");
  engine::AssetDatabase content(root_);
  EXPECT_NE(content.Load<game::LevelsConfig>("configs/bad.asset.json"), nullptr);
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(BrokenContentTest, TheShippedLevelListLoadsWithoutAComplaint) {
  engine::AssetDatabase content(root_);
  auto levels = content.Load<game::LevelsConfig>("configs/levels.asset.json");
  ASSERT_NE(levels, nullptr);
  EXPECT_TRUE(log().Lines().empty());
  // The shipped mode must be one that uses the interval, otherwise the fit checked next would have
  // no bearing on the game.
  EXPECT_TRUE(levels->UsesInterval());
  EXPECT_TRUE(levels->IntervalFitsLevels());
}

}  // namespace
}  // namespace gametest
