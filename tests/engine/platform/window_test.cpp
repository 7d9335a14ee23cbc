#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include "engine/platform/screen.hpp"
#include "tests/engine/render/gl_test_context.hpp"

namespace engine {
namespace {

TEST(WindowTest, OffscreenWindowGivesAContextAndTheScreenItsSize) {
  REQUIRE_GL_CONTEXT();
  Window* w = Window::Current();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->offscreen());
  EXPECT_EQ(Screen::width(), w->width());
  EXPECT_EQ(Screen::height(), w->height());
  EXPECT_NE(w->contextId(), 0u);
  EXPECT_NE(w->DescribeContext().find("OpenGL"), std::string::npos);
  // Resizing an offscreen window resizes what is drawn and what the screen reports.
  const int w0 = w->width(), h0 = w->height();
  w->Resize(200, 100);
  EXPECT_EQ(w->width(), 200);
  EXPECT_EQ(Screen::height(), 100);
  w->Resize(w0, h0);
  EXPECT_EQ(Screen::width(), w0);
  EXPECT_THROW(w->Resize(0, 10), std::invalid_argument);
  // One window at a time: a second is refused, the first stays.
  EXPECT_THROW(Window::Open({}), std::runtime_error);
  EXPECT_EQ(Window::Current(), w);
}

}  // namespace
}  // namespace engine
