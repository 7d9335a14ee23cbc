#pragma once
// A test on the real game, headless from its loading screen, played through ScriptedPlay; the log is
// captured for the test's own checks.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "game/app_core/game_app.hpp"
#include "tests/game/support/scripted_play.hpp"

namespace gametest {

class ScriptedGameTest : public ::testing::Test {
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

  engine::LogCapture log_;
  std::unique_ptr<game::GameApp> app_;
  std::unique_ptr<ScriptedPlay> play_;
};

}  // namespace gametest
