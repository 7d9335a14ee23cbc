// A frame-driven service lives exactly as long as its engine run: the next run, even in the same
// storage, starts without it and without its hooks.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/async/engine_service.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

int g_ended = 0;

// Owned by its hooks and by the run, as the task scheduler is.
struct FrameDriven {
  int runs = 0;
  void Install(Engine& engine, const std::shared_ptr<FrameDriven>& self) {
    engine.AddHook(FrameStage::Update, hook_order::kTasks, [self] { ++self->runs; });
  }
  ~FrameDriven() { ++g_ended; }
};

TEST(EngineServiceSessionTest, AFrameDrivenServiceEndsWithItsRun) {
  Log::SetConsoleEnabled(false);
  g_ended = 0;
  std::optional<Engine> engine;  // the same storage for both runs: an address check would be fooled
  engine.emplace();
  FrameDriven* driven = detail::EngineService<FrameDriven>::Get();
  ASSERT_NE(driven, nullptr);
  engine->RunFrames(3);
  EXPECT_EQ(driven->runs, 3);
  engine.reset();
  EXPECT_EQ(g_ended, 1);
  EXPECT_EQ(detail::EngineService<FrameDriven>::Get(), nullptr);

  engine.emplace();
  EXPECT_EQ(detail::EngineService<FrameDriven>::Existing(), nullptr);
  FrameDriven* again = detail::EngineService<FrameDriven>::Get();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->runs, 0);
  engine->RunFrames(1);
  EXPECT_EQ(again->runs, 1) << "the first run's hooks ran in the second";
  engine.reset();
  EXPECT_EQ(g_ended, 2);
}

}  // namespace
}  // namespace engine
