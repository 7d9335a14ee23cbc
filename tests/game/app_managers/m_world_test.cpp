/*
 * Checks how MWorld turns saved progress into a level and how it loads, replaces and refuses
 * levels. The selection tests use lists of empty templates and call GetLevel, which works by index
 * inside the list and by the configured mode beyond it. The loading tests mostly use the shipped
 * levels: they set the saved level, run LoadLevel and look at CurrentLevel, LevelLoaded and the
 * navigation mesh. Data and config managers have to exist before a load, so the World helper makes
 * them first. A replaced level is destroyed only at the end of the frame, which is why several
 * tests run one frame before looking again.
 */
#include "game/app_managers/m_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/template.hpp"
#include "engine/core/random.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_data.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::LogLevel;
using game::LevelsConfig;
using game::OnAllCompletedChoose;

// A level list of `n` distinct (empty) templates.
std::shared_ptr<LevelsConfig> ListOf(int n, OnAllCompletedChoose mode, corvane::Int2 interval = {}) {
  auto cfg = std::make_shared<LevelsConfig>();
  cfg->WhenAllLevelsCompletedChoose = mode;
  cfg->Interval = interval;
  // Each entry is its own object, so that IndexOf can tell levels apart by pointer although their
  // contents are the same.
  for (int i = 0; i < n; ++i) cfg->Levels.push_back(std::make_shared<engine::Template>());
  return cfg;
}

class MWorldTest : public ServicesTest {
 protected:
  game::MWorld& World(std::shared_ptr<LevelsConfig> levels = nullptr) {
    // Kept for IndexOf, which searches this list and so must not be used after World() without an
    // argument. In that case the config manager supplies the shipped levels.
    levels_ = levels;
    MakeData();
    MakeConfig(levels);
    // Made after data and config, so its two lookups succeed at once and it is registered when
    // this returns, as the next line checks.
    game::MWorld& w = MakeWorld();
    EXPECT_EQ(corvane::Managers::Resolve<game::MWorld>(), &w);
    return w;
  }
  // Index in the level list of what GetLevel returned.
  int IndexOf(game::MWorld& w, int progress) {
    auto chosen = w.GetLevel(progress);
    for (std::size_t i = 0; i < levels_->Levels.size(); ++i)
      if (levels_->Levels[i] == chosen) return static_cast<int>(i);
    return -1;
  }
  // Runs a load to its end, failing the test on an error.
  void Load(game::MWorld& w) {
    engine::Task<> t = w.LoadLevel();
    // The load is expected to finish inside the call, without a frame. Result() then rethrows any
    // error the task holds, which fails the test.
    ASSERT_TRUE(t.IsCompleted());
    t.Result();
  }
  game::MData& Data() { return Registered<game::MData>(); }

  std::shared_ptr<LevelsConfig> levels_;
};

TEST_F(MWorldTest, LoopIntervalWorkedExample) {
  game::MWorld& w = World(ListOf(10, OnAllCompletedChoose::LoopInterval, {5, 8}));
  // Beyond the ten levels the choice is 5 + (progress - 10) % 4, as the interval 5 to 8 includes
  // both ends. Progress 14 gives 5 + 0 = 5, 17 gives 5 + 3 = 8 and 18 starts again at 5.
  const std::vector<std::pair<int, int>> progressToIndex = {{0, 0}, {3, 3}, {9, 9},  {10, 5}, {11, 6},
                                                            {12, 7}, {13, 8}, {14, 5}, {17, 8}, {18, 5}};
  for (auto [progress, index] : progressToIndex) EXPECT_EQ(IndexOf(w, progress), index) << "progress " << progress;
}

TEST_F(MWorldTest, LoopAllWorkedExample) {
  game::MWorld& w = World(ListOf(10, OnAllCompletedChoose::LoopAll));
  EXPECT_EQ(IndexOf(w, 9), 9);
  // The loop is progress % 10: 10 gives 0 and 23 gives 3.
  EXPECT_EQ(IndexOf(w, 10), 0);
  EXPECT_EQ(IndexOf(w, 23), 3);
}

TEST_F(MWorldTest, RandomModesPickOnlyWithinTheirRangeAndReachBothEnds) {
  // A fixed seed makes the draws repeatable, so the check that both ends are reached cannot fail
  // by chance from run to run.
  engine::Random::Seed(1234);
  struct Case {
    OnAllCompletedChoose mode;
    corvane::Int2 interval;
    int lo, hi;
  };
  // lo and hi are the lowest and highest index allowed, both included. The interval {3, 3} is the
  // smallest valid one and must give 3 every time.
  for (const Case& c : {Case{OnAllCompletedChoose::RandomFromAll, {}, 0, 5},
                        Case{OnAllCompletedChoose::RandomFromInterval, {2, 4}, 2, 4},
                        Case{OnAllCompletedChoose::RandomFromInterval, {3, 3}, 3, 3}}) {
    game::MWorld& w = World(ListOf(6, c.mode, c.interval));
    EXPECT_EQ(IndexOf(w, 4), 4) << "inside the list the progress value is the index";
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
      // Runs through progress 6 to 10, which is past the list of six, so each call uses the mode
      // under test.
      const int index = IndexOf(w, 6 + i % 5);
      ASSERT_GE(index, c.lo);
      ASSERT_LE(index, c.hi);
      seen.insert(index);
    }
    EXPECT_EQ(*seen.begin(), c.lo);
    EXPECT_EQ(*seen.rbegin(), c.hi);
    // With both ends confirmed, the count of distinct values shows that nothing between them was
    // left out: six values for 0 to 5, three for 2 to 4.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
    // Clears the three managers at once, so that the next World() call registers its own.
    for (auto* o : {&w.gameObject(), &Registered<game::MConfig>().gameObject(), &Data().gameObject()})
      engine::Engine::DestroyNow(*o);
  }
}

TEST_F(MWorldTest, OneTemplateIsEveryLevelInEveryMode) {
  for (OnAllCompletedChoose mode : engine::EnumValues<OnAllCompletedChoose>()) {
    // {0, 0} is the only interval that fits a list of one, so the interval modes are valid here
    // too.
    game::MWorld& w = World(ListOf(1, mode, {0, 0}));
    for (int progress : {0, 1, 2, 57}) EXPECT_EQ(IndexOf(w, progress), 0) << engine::EnumName(mode);
    for (auto* o : {&w.gameObject(), &Registered<game::MConfig>().gameObject(), &Data().gameObject()})
      engine::Engine::DestroyNow(*o);
  }
}

TEST_F(MWorldTest, NegativeProgressIsLoggedAndIsAnIndexError) {
  game::MWorld& w = World(ListOf(3, OnAllCompletedChoose::LoopAll));
  // The lookup logs the problem and throws as well; it does not fall back to the first level.
  EXPECT_THROW(w.GetLevel(-1), std::out_of_range);
  EXPECT_EQ(log().Lines(LogLevel::Error), std::vector<std::string>{"<b>[MWorld]:</b> level index is less than 0!"});
}

TEST_F(MWorldTest, ListsThatGiveNoLevelAreOutOfRangeErrorsWithTheReason) {
  struct Case {
    std::shared_ptr<LevelsConfig> levels;
    int progress;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {ListOf(0, OnAllCompletedChoose::RandomFromAll), 0, "the level list is empty"},
      {ListOf(0, OnAllCompletedChoose::LoopAll), 3, "the level list is empty"},
      {ListOf(4, OnAllCompletedChoose::LoopInterval, {3, 2}), 4, "Interval (3, 2) of LoopInterval leaves"},
      {ListOf(4, OnAllCompletedChoose::LoopInterval, {2, 1}), 9, "Interval (2, 1)"},  // a zero-length cycle
      {ListOf(4, OnAllCompletedChoose::RandomFromInterval, {1, 4}), 4, "Interval (1, 4) of RandomFromInterval"},
      {ListOf(4, OnAllCompletedChoose::RandomFromInterval, {-1, 2}), 5, "Interval (-1, 2)"},
      {ListOf(4, static_cast<OnAllCompletedChoose>(7)), 4, "unknown WhenAllLevelsCompletedChoose value 7"},
  };
  for (const Case& c : cases) {
    game::MWorld& w = World(c.levels);
    try {
      w.GetLevel(c.progress);
      // Reached only when GetLevel returns normally; without it a case that throws nothing would
      // pass unnoticed.
      ADD_FAILURE() << "expected an out-of-range error for: " << c.reason;
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    for (auto* o : {&w.gameObject(), &Registered<game::MConfig>().gameObject(), &Data().gameObject()})
      engine::Engine::DestroyNow(*o);
  }
  // An interval that leaves the list matters only once the list is done.
  game::MWorld& w = World(ListOf(4, OnAllCompletedChoose::LoopInterval, {3, 2}));
  // Progress 3 is still inside the list of four, so the index is used directly and the bad
  // interval is never looked at.
  EXPECT_EQ(IndexOf(w, 3), 3);
}

TEST_F(MWorldTest, AFailedLoadEndsItsTaskWithTheReasonAndTheLoopGoesOn) {
  game::MWorld& w = World(ListOf(0, OnAllCompletedChoose::LoopAll));
  // Nobody reads this task's result, so its exception has to surface in the log. The frames after
  // it show that the loop keeps running.
  w.LoadLevel().Forget();
  Frames(3);
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "Unhandled exception in task: no level for progress 0: the level list is empty"))
      << (log().Lines().empty() ? std::string() : log().Lines().back());
  EXPECT_FALSE(w.LevelLoaded.Value());
}

TEST_F(MWorldTest, LoadBuildsTheShippedLevelAtTheSpawnPositionWithItsNavigationMesh) {
  game::MWorld& w = World();
  std::vector<bool> loaded;
  // Subscribing delivers the current value straight away, so the list holds one false before any
  // load.
  auto sub = w.LevelLoaded.Subscribe([&](bool v) { loaded.push_back(v); });
  EXPECT_EQ(loaded, std::vector<bool>{false}) << "false once the manager initialised";
  Load(w);
  EXPECT_EQ(loaded, (std::vector<bool>{false, true}));

  game::LevelData* level = w.CurrentLevel.Value().Get();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->gameObject().GetName(), "Training");
  EXPECT_EQ(level->transform().position(), Registered<game::MConfig>().Levels()->LevelSpawnPosition);
  EXPECT_EQ(level->gameObject().parent(), nullptr);
  ASSERT_NE(engine::NavMesh::Current(), nullptr);
  // A path between two opposite corners shows that the mesh covers this level's ground, not merely
  // that a mesh exists.
  EXPECT_FALSE(engine::NavMesh::Current()->FindPath({-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}).empty());
}

// A level the game cannot play (here a bare root: no hero, nothing to stand on) is refused whole: one
// line per problem, no level left (not even the one before), no navigation mesh of the one before, and
// the load completes so that the menu opens.
TEST_F(MWorldTest, ALevelTheChecksRefuseLeavesNoLevelAndNoMeshOfTheLastOne) {
  auto shipped = assets().Load<LevelsConfig>("configs/levels.asset.json");
  ASSERT_FALSE(shipped->Levels.empty());
  auto levels = ListOf(0, OnAllCompletedChoose::LoopAll);
  levels->LevelSpawnPosition = shipped->LevelSpawnPosition;
  // The list becomes the shipped first level at index 0 and the bare one at index 1, so the saved
  // level switches between good and refused.
  levels->Levels.push_back(shipped->Levels.front());
  auto bare = std::make_shared<engine::Template>();
  engine::PrototypeObject root;
  root.name = "Bare";
  root.components.push_back({&game::LevelData::StaticType(), {}});
  bare->prototype().objects().push_back(root);
  // The 0 is the index of the object pushed just above, which makes it the template's root.
  bare->prototype().roots().push_back(0);
  levels->Levels.push_back(bare);
  game::MWorld& w = World(levels);
  Load(w);
  ASSERT_NE(engine::NavMesh::Current(), nullptr);
  // A Ref tests false once its object is gone, so it can safely be checked after the level is
  // destroyed.
  engine::Ref<game::LevelData> first = w.CurrentLevel.Value();
  Data().Level = 1;
  Load(w);
  EXPECT_EQ(w.CurrentLevel.Value(), nullptr);
  EXPECT_FALSE(w.LevelLoaded.Value());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "<b>[MWorld]:</b> Level Bare refused: Bare: the level has no hero (an object with CPlayer)"))
      << (log().Lines().empty() ? std::string() : log().Lines().back());
  EXPECT_EQ(engine::NavMesh::Current(), nullptr) << "the first level's mesh outlived it";
  // Destruction takes effect at the end of the frame, so the old level and the remains of the
  // refused one are checked after it.
  Frames(1);
  EXPECT_FALSE(first);
  EXPECT_TRUE(engine().activeScene().FindComponents<game::LevelData>().empty()) << "nothing of the refused level stays";
  // Goes back to the good level, to show that a refusal leaves the manager able to load again.
  Data().Level = 0;
  Load(w);
  ASSERT_NE(w.CurrentLevel.Value(), nullptr) << "the next good level plays";
  EXPECT_TRUE(w.LevelLoaded.Value());
}

TEST_F(MWorldTest, ReloadingShowsTheOldLevelOnItsWayOutAndTheNewOneOnlyOnceBuilt) {
  game::MWorld& w = World();
  Load(w);
  engine::Ref<game::LevelData> first = w.CurrentLevel.Value();
  Data().Level = 1;

  int reloads = 0;
  // During this event the old level is still the current one but is already marked for
  // destruction, and LevelLoaded is already false. Listeners can therefore still let go of things
  // that belong to it.
  auto onReload = w.LevelReloading.Subscribe([&] {
    ++reloads;
    EXPECT_EQ(w.CurrentLevel.Value(), first);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->gameObject().IsDestroyRequested());
    EXPECT_FALSE(w.LevelLoaded.Value());
  });
  std::vector<std::string> current;
  auto onLevel = w.CurrentLevel.Subscribe(
      [&](const engine::Ref<game::LevelData>& l) { current.push_back(l ? l->gameObject().GetName() : "none"); });
  Load(w);
  EXPECT_EQ(reloads, 1);
  // "Training" comes from subscribing, "Courtyard" from the load. There is no "none" between them,
  // so listeners go straight from the old level to the new one.
  EXPECT_EQ(current, (std::vector<std::string>{"Training", "Courtyard"}));
  EXPECT_TRUE(first) << "the old level goes at the end of the frame";
  Frames(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(engine().activeScene().FindComponents<game::LevelData>().size(), 1u);
}

TEST_F(MWorldTest, TheShippedListLoopsAllButTheTwoIntroductionsOnceAllAreWon) {
  game::MWorld& w = World();
  // Twelve levels are listed and the repeat covers indexes 2 to 11, ten levels. Progress 21 gives
  // 2 + (21 - 12) % 10 = 11, Citadel, and 22 gives 2 + 0 = 2, Warehouse.
  const std::vector<std::pair<int, std::string>> progressToLevel = {
      {0, "Training"},   {1, "Courtyard"},  {2, "Warehouse"},   {3, "Colonnade"},  {4, "Yard"},
      {5, "Barracks"},   {6, "Gatehouse"},  {7, "Cellblock"},   {8, "Watchtowers"}, {9, "Crossfire"},
      {10, "Cloister"},  {11, "Citadel"},   {12, "Warehouse"},  {13, "Colonnade"},  {21, "Citadel"},
      {22, "Warehouse"}};
  for (const auto& [progress, name] : progressToLevel) {
    Data().Level = progress;
    Load(w);
    EXPECT_EQ(w.CurrentLevel.Value()->gameObject().GetName(), name) << "progress " << progress;
    Frames(1);
  }
  // Every shipped level builds without a complaint, its navigation mesh included.
  EXPECT_TRUE(log().Lines().empty()) << log().Lines().front();
}

TEST_F(MWorldTest, ALevelsGuardsWaitForItsOwnGroundNotTheLastLevels) {
  game::MWorld& w = World();
  // The cellblock's orderly starts at the east end of its corridor, where the smaller gatehouse before it
  // has no ground: placed on the old mesh, it would be off it.
  const auto& levels = Registered<game::MConfig>().Levels()->Levels;
  for (const std::string path : {"levels/gatehouse.prefab.json", "levels/cellblock.prefab.json"}) {
    // Looked up by path, so the test still holds if the order of the shipped list changes. The
    // position found serves as the progress, because inside the list the two are the same.
    const auto at = std::find_if(levels.begin(), levels.end(), [&](const auto& l) { return l->contentPath() == path; });
    ASSERT_NE(at, levels.end()) << path;
    Data().Level = static_cast<int>(at - levels.begin());
    Load(w);
    ASSERT_TRUE(w.CurrentLevel.Value()) << path;
    Frames(1);
  }
  EXPECT_TRUE(log().Lines().empty()) << log().Lines().front();
}

TEST_F(MWorldTest, WithoutDataOrConfigTheFirstLoadFails) {
  game::MWorld& w = MakeWorld();
  // Long enough for both lookups to time out, after which the manager registers without data or
  // config.
  engine().RunFor(61.0);
  EXPECT_EQ(corvane::Managers::Resolve<game::MWorld>(), &w) << "registers after its two lookups time out";
  EXPECT_EQ(log().Count("[ManagersContainer]: Awaiting for game::MData Manager timed out!"), 1u);
  EXPECT_EQ(log().Count("[ManagersContainer]: Awaiting for game::MConfig Manager timed out!"), 1u);
  engine::Task<> t = w.LoadLevel();
  ASSERT_TRUE(t.IsFaulted());
  // The error is kept in the task and thrown by Result(). EXPECT_THROW also accepts types derived
  // from logic_error, such as out_of_range.
  EXPECT_THROW(t.Result(), std::logic_error);
}

// Progress below 0 comes only from a damaged or hand-edited store: the lookup reports it, and the load
// builds the first level from progress 0 instead of failing every start.
TEST_F(MWorldTest, ALoadFromProgressBelowZeroReportsItThenBuildsTheFirstLevel) {
  game::MWorld& w = World();
  Data().Level = -2;
  Load(w);
  // The load also writes the corrected value back, so the saved level is 0 afterwards and not just
  // treated as 0.
  EXPECT_EQ(Data().Level.Value(), 0);
  ASSERT_TRUE(w.CurrentLevel.Value());
  EXPECT_EQ(w.CurrentLevel.Value()->gameObject().GetName(), "Training");
  EXPECT_TRUE(w.LevelLoaded.Value());
  // One error from the lookup and one warning from the load, each exactly once: the load does not
  // go round and report again.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"<b>[MWorld]:</b> level index is less than 0!"});
  EXPECT_EQ(log().Lines(LogLevel::Warning),
            std::vector<std::string>{"<b>[MWorld]:</b> saved level -2 is below 0: starting at level 0"});
  // The lookup itself still refuses it.
  EXPECT_THROW(w.GetLevel(-2), std::out_of_range);
}

}  // namespace
}  // namespace gametest
