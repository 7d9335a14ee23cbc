#pragma once
// An offscreen GL context shared by the rendering tests of this program (made once: a context costs
// more than a test should). SDL's offscreen driver needs no display. When no context can be made the
// calling test fails with the reason; it never passes without drawing.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window.hpp"

namespace engine::testing {

inline Window* SharedGlWindow(std::string* error = nullptr) {
  static std::unique_ptr<Window> window;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    try {
      WindowOptions o;
      o.offscreen = true;
      o.width = 320;
      o.height = 240;
      o.title = "engine_tests";
      window = Window::Open(o);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (error) *error = failure;
  // The screen is the current run's: a test without an engine draws with no screen to size.
  if (window && Engine::TryCurrent()) Screen::SetSize(window->width(), window->height());
  return window.get();
}

}  // namespace engine::testing

// Fails the current test (and returns from it) when there is no GL context.
#define REQUIRE_GL_CONTEXT()                                                                   \
  do {                                                                                         \
    std::string glError_;                                                                      \
    if (!::engine::testing::SharedGlWindow(&glError_))                                         \
      FAIL() << "no OpenGL context (SDL offscreen driver): " << glError_;                      \
  } while (0)
