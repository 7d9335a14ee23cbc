#include "engine/platform/window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/input.hpp"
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

void PushFinger(Uint32 type, SDL_FingerID finger) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  SDL_PushEvent(&e);
}

TEST(WindowTest, ARepeatedFingerDownStillEndsWithItsFingerUp) {
  REQUIRE_GL_CONTEXT();
  Window* w = Window::Current();
  for (bool multiTouch : {true, false}) {
    SCOPED_TRACE(multiTouch ? "multi-touch" : "single touch");
    Input::Reset();
    Input::SetMultiTouchEnabled(multiTouch);
    PushFinger(SDL_FINGERDOWN, 77);
    PushFinger(SDL_FINGERDOWN, 77);  // some platforms repeat a down
    w->PollEvents();
    EXPECT_TRUE(Input::IsDown(0));
    PushFinger(SDL_FINGERUP, 77);
    w->PollEvents();
    EXPECT_EQ(Input::pointerCount(), 0);
    // The next touch is followed as pointer 0 again (a finger left down would refuse it in single touch).
    PushFinger(SDL_FINGERDOWN, 78);
    w->PollEvents();
    EXPECT_TRUE(Input::IsDown(0));
    PushFinger(SDL_FINGERUP, 78);
    w->PollEvents();
    EXPECT_EQ(Input::pointerCount(), 0);
  }
  Input::Reset();
}

}  // namespace
}  // namespace engine
