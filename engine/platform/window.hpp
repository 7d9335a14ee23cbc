#pragma once
// The SDL2 window and its OpenGL context. One window at a time (Window::Current()).
//
// On screen: resizable, high-DPI aware (Screen reports drawable pixels), fullscreen toggle (F11), frame
// rate cap. Offscreen: SDL's offscreen video driver gives an EGL context without any display, for
// screenshots from headless runs and for rendering tests; nothing is shown and no events arrive.
//
// Attach(engine) polls SDL in the PlatformEvents stage (pointer events go to Input::Push, lifecycle events
// to WindowEvents) and swaps buffers (then waits for the frame cap) at the end of the Render stage.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct WindowOptions {
  std::string title = "Corvane";
  int width = 540;
  int height = 960;
  bool offscreen = false;
  bool resizable = true;
  bool fullscreen = false;
  bool highDpi = true;
  bool vsync = false;
  // OpenGL ES 3.0 instead of OpenGL 3.3 core (phones; both run the same shaders).
  bool gles = false;
};

class Window {
 public:
  // Throws std::runtime_error with SDL's reason when no window or GL context can be made.
  static std::unique_ptr<Window> Open(const WindowOptions& options = {});
  static Window* Current() { return current_; }
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const WindowOptions& options() const { return options_; }
  bool offscreen() const { return options_.offscreen; }
  bool gles() const { return options_.gles; }
  // Drawable size in pixels (also in Screen).
  int width() const;
  int height() const;

  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  // Offscreen windows resize their drawable at once (tests, screenshots of another size): the context
  // moves to a new surface of that size and keeps its GL objects; its default framebuffer starts blank.
  // Throws std::runtime_error (size unchanged) when no surface of that size can be made.
  void Resize(int width, int height);

  // Frames per second; 0 or less: no cap.
  void SetTargetFrameRate(int fps) { targetFps_ = fps; }
  int targetFrameRate() const { return targetFps_; }

  // Reads SDL's queue: pointer events into Input, lifecycle events into WindowEvents, a close (or the
  // system ending the app) into WindowEvents::RequestQuit for the attached engine.
  void PollEvents();
  // Shows the frame and waits out the frame cap.
  void Present();

  void Attach(Engine& engine);
  void Detach();

  // "OpenGL 3.3 core" / "OpenGL ES 3.0" plus the driver's renderer string.
  std::string DescribeContext() const;
  // Changes with every context made; GL objects made in an older context are not deleted in a newer one.
  std::uint64_t contextId() const;

 private:
  struct Impl;
  Window();
  void RefreshScreen();
  WindowOptions options_;
  std::unique_ptr<Impl> impl_;
  bool fullscreen_ = false;
  int targetFps_ = 0;
  std::uint64_t nextFrameTicks_ = 0;
  Engine* engine_ = nullptr;
  Engine::HookId pollHook_ = 0;
  Engine::HookId presentHook_ = 0;
  static inline Window* current_ = nullptr;
};

}  // namespace engine
