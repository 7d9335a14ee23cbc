// The game's per-run switches and listeners, set in one engine run, are back to their defaults in the
// next, with nothing reset in between; between runs they read as defaults and refuse to be set.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/reactive/disposable.hpp"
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

}  // namespace
}  // namespace game
