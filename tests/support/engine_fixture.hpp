#pragma once
// A test fixture: a fresh engine on the simulated clock, console logging muted, every log line captured.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine::testing {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  Engine& engine() { return *engine_; }
  LogCapture& log() { return log_; }
  void Frames(int n) { engine_->RunFrames(n); }

 private:
  LogCapture log_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace engine::testing
