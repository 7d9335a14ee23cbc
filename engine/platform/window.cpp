/*
 * Opens one SDL window with an OpenGL context, turns SDL's event queue into pointer input and
 * lifecycle events, and shows finished frames at a capped rate. Opening acquires video, window and
 * context in that order, and a failure part way releases what was already made. Attaching to an
 * engine adds two hooks, one that polls events and one that presents. Size changes go to Screen
 * before listeners hear of them, so a handler can read the new size there. Finger ids live in a
 * small map that lasts from touch down to touch up.
 */
#include "engine/platform/window.hpp"

#include <epoxy/gl.h>  // before any SDL GL header

#include <SDL.h>

#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window_events.hpp"

namespace engine {

namespace {
// Starts at 1, so the 0 that Impl begins with means no context has been made yet.
std::uint64_t g_nextContextId = 1;

// Fingers get small ids in order of touching: SDL's finger ids are arbitrary 64-bit values.
struct FingerMap {
  struct Slot {
    SDL_FingerID finger;
    int id;
  };
  std::vector<Slot> slots;
  // Returns the id the finger already holds, or gives it the lowest free one, so ids stay small as
  // fingers come and go.
  int Acquire(SDL_FingerID f) {
    for (const auto& s : slots)
      if (s.finger == f) return s.id;
    int id = 0;
    // Slots are not sorted by id, so after any clash the list is scanned again. With ids stored as
    // 1, 0 the first pass raises id from 0 to 1, the second finds 1 taken and raises it to 2, and
    // the third finds no clash.
    for (bool taken = true; taken; ) {
      taken = false;
      for (const auto& s : slots)
        if (s.id == id) { taken = true; ++id; }
    }
    slots.push_back({f, id});
    return id;
  }
  // Gives a negative value for an unmapped finger, which callers filter out with id >= 0.
  int Find(SDL_FingerID f) const {
    for (const auto& s : slots)
      if (s.finger == f) return s.id;
    return -2;
  }
  void Release(SDL_FingerID f) { std::erase_if(slots, [&](const Slot& s) { return s.finger == f; }); }
};
}  // namespace

// Owns the SDL resources. Each field stays null or false until its step in Open succeeds, so the
// destructor undoes just the steps that were reached.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoInit = false;
  std::uint64_t contextId = 0;
  FingerMap fingers;

  ~Impl() {
    // Reverse order of acquiring: context, window, video subsystem.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

// Each throw below destroys w, and with it whatever Impl holds by then. current_ is set only after
// the context exists, so a failed call leaves the way free for another try.
std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
  if (current_) throw std::runtime_error("Window::Open: a window is already open (one at a time)");
  if (options.width <= 0 || options.height <= 0)
    throw std::invalid_argument("options: window size must be positive");
  std::unique_ptr<Window> w(new Window());
  w->options_ = options;
  Impl& impl = *w->impl_;

  // The driver is chosen at video initialisation: an offscreen window needs the offscreen driver even
  // when a display exists, so the hint is set before and cleared after.
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as finger events
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
  if (rc != 0) throw std::runtime_error(std::string("SDL video initialisation failed: ") + SDL_GetError());
  impl.videoInit = true;

  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  if (options.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.offscreen) {
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.width, options.height, flags);
  if (!impl.window) throw std::runtime_error(std::string("SDL_CreateWindow failed: ") + SDL_GetError());
  impl.context = SDL_GL_CreateContext(impl.window);
  if (!impl.context)
    throw std::runtime_error(std::string("OpenGL ") + (options.gles ? "ES 3.0" : "3.3 core") +
                             " context could not be made: " + SDL_GetError());
  SDL_GL_MakeCurrent(impl.window, impl.context);
  // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  impl.contextId = g_nextContextId++;
  w->fullscreen_ = options.fullscreen && !options.offscreen;
  current_ = w.get();
  w->RefreshScreen();
  Log::Info("Window: " + w->DescribeContext() + ", " + std::to_string(w->width()) + " x " +
            std::to_string(w->height()) + (options.offscreen ? " (offscreen)" : ""));
  return w;
}

// Detaching comes first because the hooks capture this; impl_ is destroyed after this body and
// takes the context and window with it.
Window::~Window() {
  Detach();
  if (current_ == this) current_ = nullptr;
}

std::uint64_t Window::contextId() const { return impl_->contextId; }

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void Window::RefreshScreen() {
  // The screen belongs to an engine run: with none, the run this window is attached to later learns it
  // at Attach.
  if (!Engine::TryCurrent()) return;
  int w = width(), h = height();
  // An empty drawable leaves Screen at its last usable size.
  if (w > 0 && h > 0) Screen::SetSize(w, h);
  float ddpi = 0.f;
  int display = SDL_GetWindowDisplayIndex(impl_->window);
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.f)
    Screen::SetDpi(ddpi);
}

void Window::SetFullscreen(bool on) {
  if (options_.offscreen || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  // Updated only once SDL has agreed, so after a failed switch ToggleFullscreen asks for the same
  // mode again.
  fullscreen_ = on;
  RefreshScreen();
}

// Both paths refresh Screen before raising Resized. The offscreen path keeps the same context, so
// contextId does not change and GL objects stay valid.
void Window::Resize(int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("width/height: window size must be positive");
  if (options_.offscreen) {
    // The offscreen driver draws into a surface of the size the window was made with and never resizes
    // it: a new window brings a surface of the new size, and the context (with every GL object) moves to
    // it. The old window goes only once the new one is current, so a failure leaves things as they were.
    SDL_Window* next =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!next)
      throw std::runtime_error(std::string("Window::Resize: SDL_CreateWindow failed: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(next, impl_->context) != 0) {
      // Copied at once, since the SDL calls that follow may replace the error text.
      std::string reason = SDL_GetError();
      SDL_DestroyWindow(next);
      SDL_GL_MakeCurrent(impl_->window, impl_->context);
      throw std::runtime_error("Window::Resize: the context cannot draw into a surface of the new size: " +
                               reason);
    }
    SDL_DestroyWindow(impl_->window);
    impl_->window = next;
  } else {
    SDL_SetWindowSize(impl_->window, width, height);
  }
  RefreshScreen();
  WindowEvents::Raise(WindowEvent::Resized);
}

void Window::PollEvents() {
  SDL_Event e;
  int winW = 1, winH = 1;
  SDL_GetWindowSize(impl_->window, &winW, &winH);
  // Pixels per window point, 2 for a window 540 points wide with a 1080 pixel drawable. With a
  // scale of 2 and a Screen height of 1920, a click at y = 100 lands at 1920 - 200 = 1720.
  const float sx = static_cast<float>(width()) / static_cast<float>(winW > 0 ? winW : 1);
  const float sy = static_cast<float>(height()) / static_cast<float>(winH > 0 ? winH : 1);
  // SDL: window points, origin top-left. Ours: drawable pixels, origin bottom-left.
  auto mousePos = [&](int x, int y) {
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy);
  };
  // SDL reports fingers as fractions of the window, so no point scale is needed: ny = 0.25 on a
  // height of 1920 gives 1440.
  auto fingerPos = [&](float nx, float ny) {
    return Vec2(nx * static_cast<float>(Screen::width()), (1.f - ny) * static_cast<float>(Screen::height()));
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // RequestQuit raises Quit itself and also stops the engine; without an engine there is
        // nothing to stop, so only the event is raised.
        if (engine_) {
          WindowEvents::RequestQuit(*engine_, "window closed");
        } else {
          WindowEvents::Raise(WindowEvent::Quit);
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        // Pointers are cancelled before listeners run, because the matching up events may not
        // arrive once the app is in the background.
        Input::CancelAll();
        WindowEvents::Raise(WindowEvent::EnteredBackground);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        WindowEvents::Raise(WindowEvent::EnteredForeground);
        break;
      case SDL_APP_TERMINATING:
        if (engine_) {
          WindowEvents::RequestQuit(*engine_, "the system is ending the app");
        } else {
          WindowEvents::Raise(WindowEvent::Quit);
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Input::CancelAll();
            WindowEvents::Raise(WindowEvent::FocusLost);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            WindowEvents::Raise(WindowEvent::FocusGained);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            WindowEvents::Raise(WindowEvent::EnteredBackground);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            WindowEvents::Raise(WindowEvent::EnteredForeground);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            RefreshScreen();
            WindowEvents::Raise(WindowEvent::Resized);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeats are skipped, otherwise holding F11 would flip the mode back and forth.
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::Push({PointerPhase::Down, Input::kMousePointer, mousePos(e.button.x, e.button.y), Vec2(0.f)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::Push({PointerPhase::Up, Input::kMousePointer, mousePos(e.button.x, e.button.y), Vec2(0.f)});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::Push({PointerPhase::Move, Input::kMousePointer, mousePos(e.motion.x, e.motion.y), Vec2(0.f)});
        break;
      case SDL_FINGERDOWN: {
        // A repeated down finds the finger mapped already: its mapping is the one its up will need.
        const bool known = impl_->fingers.Find(e.tfinger.fingerId) >= 0;
        // A finger seen for the first time stays mapped only if Input accepts the down; its later
        // motion and up are then ignored when it was refused.
        int id = impl_->fingers.Acquire(e.tfinger.fingerId);
        if (!Input::Push({PointerPhase::Down, id, fingerPos(e.tfinger.x, e.tfinger.y), Vec2(0.f)}) && !known)
          impl_->fingers.Release(e.tfinger.fingerId);  // dropped (multi-touch off): forget it
        break;
      }
      case SDL_FINGERMOTION: {
        int id = impl_->fingers.Find(e.tfinger.fingerId);
        if (id >= 0) Input::Push({PointerPhase::Move, id, fingerPos(e.tfinger.x, e.tfinger.y), Vec2(0.f)});
        break;
      }
      case SDL_FINGERUP: {
        int id = impl_->fingers.Find(e.tfinger.fingerId);
        if (id >= 0) Input::Push({PointerPhase::Up, id, fingerPos(e.tfinger.x, e.tfinger.y), Vec2(0.f)});
        // Released after the push, which still needs the id. From here the next new finger may be
        // given it.
        impl_->fingers.Release(e.tfinger.fingerId);
        break;
      }
      default:
        break;
    }
  }
}

// Swaps buffers, then waits until the frame's due time. Due times advance by a fixed period, so a
// slightly late frame shortens the next wait instead of shifting the whole schedule.
void Window::Present() {
  SDL_GL_SwapWindow(impl_->window);
  if (targetFps_ <= 0) return;
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  const std::uint64_t period = freq / static_cast<std::uint64_t>(targetFps_);
  std::uint64_t now = SDL_GetPerformanceCounter();
  // With a period of 16 ticks and a due time of 100, arriving at 110 keeps the schedule and waits
  // until 116. Arriving at 120 is more than a period late, so the schedule restarts there and the
  // next due time is 136, with no burst of frames to catch up.
  if (nextFrameTicks_ == 0 || now > nextFrameTicks_ + period) nextFrameTicks_ = now;  // fell behind: resync
  nextFrameTicks_ += period;
  while ((now = SDL_GetPerformanceCounter()) < nextFrameTicks_) {
    std::uint64_t ms = (nextFrameTicks_ - now) * 1000 / freq;
    // Sleeps a millisecond short because SDL_Delay may overrun: with 5.4 ms left, ms is 5 and the
    // sleep is 4. The rest is spent looping on zero delays until the counter reaches the due time.
    SDL_Delay(ms > 1 ? static_cast<Uint32>(ms - 1) : 0);
  }
}

// Detaching first keeps a second call from leaving two sets of hooks. The refresh then gives this
// run's Screen the size, which a window opened before the run could not do.
void Window::Attach(Engine& engine) {
  Detach();
  engine_ = &engine;
  RefreshScreen();
  pollHook_ = engine.AddHook(FrameStage::PlatformEvents, hook_order::kPlatformEvents, [this] { PollEvents(); });
  presentHook_ = engine.AddHook(FrameStage::Render, hook_order::kPresent, [this] {
    // Offscreen frames skip the swap and the frame cap with it, so headless runs are not slowed by
    // this window.
    if (!options_.offscreen) Present();
  });
}

void Window::Detach() {
  // The stored engine is only dereferenced while it is still the current one; after its run has
  // ended the pointer is merely compared and cleared. Calling this again does nothing.
  if (engine_ && Engine::TryCurrent() == engine_) {
    engine_->RemoveHook(pollHook_);
    engine_->RemoveHook(presentHook_);
  }
  engine_ = nullptr;
}

// Needs the context to be current on this thread; a string the driver does not supply shows as a
// question mark.
std::string Window::DescribeContext() const {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(options_.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " (" + (version ? version : "?") +
         ", " + (renderer ? renderer : "?") + ")";
}

}  // namespace engine
