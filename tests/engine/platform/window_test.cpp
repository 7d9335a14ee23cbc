#include "engine/platform/window.hpp"

#include <epoxy/gl.h>  // before any SDL GL header

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window_events.hpp"
#include "tests/engine/render/gl_test_context.hpp"

namespace engine {
namespace {

TEST(WindowTest, OffscreenWindowGivesAContextAndTheScreenItsSize) {
  Engine engine;  // the screen and the pointers are a run's
  REQUIRE_GL_CONTEXT();
  Window* w = Window::Current();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->offscreen());
  EXPECT_EQ(Screen::width(), w->width());
  EXPECT_EQ(Screen::height(), w->height());
  EXPECT_NE(w->contextId(), 0u);
  EXPECT_NE(w->DescribeContext().find("OpenGL"), std::string::npos);
  EXPECT_THROW(w->Resize(0, 10), std::invalid_argument);
  // One window at a time: a second is refused, the first stays.
  EXPECT_THROW(Window::Open({}), std::runtime_error);
  EXPECT_EQ(Window::Current(), w);
}

// Clears the whole screen to `c` and reads back the top-right pixel (of the default framebuffer).
std::array<std::uint8_t, 4> ClearAndReadCorner(const std::array<float, 3>& c) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, Screen::width(), Screen::height());
  glClearColor(c[0], c[1], c[2], 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::array<std::uint8_t, 4> px{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(Screen::width() - 1, Screen::height() - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

TEST(WindowTest, ResizingAnOffscreenWindowResizesWhatIsDrawn) {
  Engine engine;  // the screen and the pointers are a run's
  REQUIRE_GL_CONTEXT();
  Window* w = Window::Current();
  const int w0 = w->width(), h0 = w->height();
  const std::uint64_t context = w->contextId();
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);  // made before the resizes: still there after them
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  struct Row {
    int width, height;
    std::array<float, 3> color;
  };
  for (Row row :
       {Row{640, 480, {1.f, 0.f, 0.f}}, Row{200, 100, {0.f, 1.f, 0.f}}, Row{w0, h0, {0.f, 0.f, 1.f}}}) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    w->Resize(row.width, row.height);
    EXPECT_EQ(w->width(), row.width);
    EXPECT_EQ(Screen::width(), row.width);
    EXPECT_EQ(Screen::height(), row.height);
    auto px = ClearAndReadCorner(row.color);
    EXPECT_EQ(px[0], row.color[0] > 0.f ? 255 : 0);
    EXPECT_EQ(px[1], row.color[1] > 0.f ? 255 : 0);
    EXPECT_EQ(px[2], row.color[2] > 0.f ? 255 : 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  EXPECT_EQ(w->contextId(), context);
  EXPECT_TRUE(glIsBuffer(buffer));
  glDeleteBuffers(1, &buffer);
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
  Engine engine;  // the screen and the pointers are a run's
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

// A close (or the system ending the app) is a quit request: the Quit event once, a log line, and the
// engine asked to stop after the frame; not the application quit itself, which would make the
// framework's registries refuse the shutdown that follows. A repeated close changes nothing.
TEST(WindowTest, AWindowCloseRequestsAnOrderlyQuit) {
  REQUIRE_GL_CONTEXT();
  Log::SetConsoleEnabled(false);
  struct Row {
    Uint32 event;
    const char* line;
  };
  for (Row row : {Row{SDL_QUIT, "Quit requested (window closed)."},
                  Row{SDL_APP_TERMINATING, "Quit requested (the system is ending the app)."}}) {
    SCOPED_TRACE(row.line);
    LogCapture log;
    Engine engine;
    Window* w = Window::Current();
    w->Attach(engine);
    int quits = 0;
    const WindowEvents::ListenerId listener = WindowEvents::Subscribe([&quits](WindowEvent e) {
      if (e == WindowEvent::Quit) ++quits;
    });
    SDL_Event e{};
    e.type = row.event;
    for (int i = 0; i < 2; ++i) {
      SDL_PushEvent(&e);
      engine.Step();
    }
    WindowEvents::Unsubscribe(listener);
    w->Detach();
    EXPECT_TRUE(engine.stopRequested());
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(log.Count(row.line), 1u);
  }
}

}  // namespace
}  // namespace engine
