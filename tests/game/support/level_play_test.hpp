#pragma once
// A fixture for whole-game tests that play a level from the main menu with ScriptedPlay: the real game,
// headless on the simulated clock, its saved progress in memory, and the log captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "game/app_core/game_app.hpp"
#include "tests/game/support/scripted_play.hpp"

namespace gametest {

class LevelPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    engine::Input::Reset();
    game::GameOptions o;
    o.headless = true;
    o.dataDir = "memory";
    o.seed = 5;
    app_ = std::make_unique<game::GameApp>(o);
    play_ = std::make_unique<ScriptedPlay>(*app_);
  }
  void TearDown() override {
    play_.reset();
    app_.reset();
  }

  // The progress value that builds the level at `path` (its place in the shipped list), or -1.
  static int ProgressOf(const std::string& path);

  engine::LogCapture log_;
  std::unique_ptr<game::GameApp> app_;
  std::unique_ptr<ScriptedPlay> play_;
};

}  // namespace gametest
