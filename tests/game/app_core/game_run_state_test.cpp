// The game's per-run switches and listeners, set in one engine run, are back to their defaults in the
// next, with nothing reset in between; between runs they read as defaults and refuse to be set.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/reactive/disposable.hpp"
#include "game/app_core/run_summary.hpp"
#include "game/configs/app_parameters.hpp"
#include "game/debug/enemy_debug_view.hpp"
#include "game/ui/back_button.hpp"

namespace game {
namespace {

TEST(GameRunStateTest, NothingOfOneRunReachesTheNext) {
  engine::Log::SetConsoleEnabled(false);
  struct Row {
    const char* what;
    std::function<void()> fill;
    std::function<bool()> empty;
  };
  // A subscription never disposed: its screen (and what its handler captured) went with the run.
  engine::Disposable kept;
  const std::vector<Row> rows = {
      {"back button subscribers", [&kept] { kept = BackButton::Subscribe([] { return true; }); },
       [] { return BackButton::subscriberCount() == 0 && !BackButton::Press(); }},
      {"load level in menu", [] { AppParameters::SetLoadLevelInMenu(true); },
       [] { return !AppParameters::LoadLevelInMenu(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      engine::Engine first;
      row.fill();
      EXPECT_FALSE(row.empty()) << "the row fills nothing";
    }
    EXPECT_TRUE(row.empty()) << "between runs";
    EXPECT_THROW(row.fill(), std::logic_error) << "filled between runs";
    engine::Engine next;
    EXPECT_TRUE(row.empty()) << "in the next run";
  }
  kept.Dispose();  // late: ends nothing of a later run
}

// --debug-ai is for the run it was given to: a view made in the next run starts hidden.
TEST(GameRunStateTest, TheDebugViewsStartSwitchIsTheRunsOwn) {
  engine::Log::SetConsoleEnabled(false);
  {
    engine::Engine first;
    EnemyDebugView::ShowAtStart(true);
    EXPECT_TRUE(first.CreateObject("View").AddComponent<EnemyDebugView>().shown());
  }
  EXPECT_THROW(EnemyDebugView::ShowAtStart(true), std::logic_error);
  engine::Engine next;
  EXPECT_FALSE(next.CreateObject("View").AddComponent<EnemyDebugView>().shown());
}

// A part of the final-state line belongs to the run it was added in; a handle kept past its run ends
// nothing of the next one.
TEST(GameRunStateTest, AFinalStatePartIsTheRunsOwn) {
  engine::Log::SetConsoleEnabled(false);
  const auto marked = [](const RunSummary& summary) { return summary.Line().find("marker") != std::string::npos; };
  engine::Disposable kept;
  {
    engine::Engine first;
    kept = RunSummary::AddPart([] { return std::string("marker"); });
    EXPECT_TRUE(marked(RunSummary()));
  }
  EXPECT_THROW((void)RunSummary::AddPart([] { return std::string("marker"); }), std::logic_error);
  engine::Engine next;
  const engine::Disposable own = RunSummary::AddPart([] { return std::string("own"); });
  kept.Dispose();
  const RunSummary summary;
  EXPECT_FALSE(marked(summary));
  EXPECT_NE(summary.Line().find("own"), std::string::npos);
}

}  // namespace
}  // namespace game
