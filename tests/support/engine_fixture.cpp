/*
 * Sets the log switches before building the engine, and destroys the engine before the capture.
 */
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {

EngineTest::EngineTest() {
  Log::SetEnabled(true);
  Log::SetConsoleEnabled(false);
  engine_ = std::make_unique<Engine>();
}

EngineTest::~EngineTest() { engine_.reset(); }

}  // namespace engine::testing
