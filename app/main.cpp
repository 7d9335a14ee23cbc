// The game's executable. For now: the engine loop (headless for a few simulated seconds by default), and
// the render demo in a window or offscreen with a screenshot.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/ui/demo_scene.hpp"
#include "engine/ui/ui_renderer.hpp"

namespace {

void Usage() {
  std::printf(
      "usage: corvane-game [options]\n"
      "  --headless          no window; the simulated clock (the default without --demo)\n"
      "  --demo render       the renderer and UI demo scene\n"
      "  --screenshot FILE   write a PNG of the last frame at exit (headless: drawn offscreen)\n"
      "  --seconds S         run S seconds (default 3 headless; a window runs until closed)\n"
      "  --frames N          run N frames\n"
      "  --size WxH          window / offscreen size in pixels (default 540x960)\n"
      "  --help\n");
}

struct Options {
  bool headless = false;
  bool demo = false;
  std::optional<std::string> screenshot;
  std::optional<double> seconds;
  std::optional<int> frames;
  int width = 540, height = 960;
};

// Returns false (after printing why) on bad flags.
bool Parse(int argc, char** argv, Options& o, bool& help) {
  auto need = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "corvane-game: %s needs a value\n", flag);
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    try {
      if (!std::strcmp(a, "--help")) {
        help = true;
      } else if (!std::strcmp(a, "--headless")) {
        o.headless = true;
      } else if (!std::strcmp(a, "--demo")) {
        const char* v = need(i, a);
        if (!v) return false;
        if (std::strcmp(v, "render") != 0) {
          std::fprintf(stderr, "corvane-game: unknown demo '%s' (expected: render)\n", v);
          return false;
        }
        o.demo = true;
      } else if (!std::strcmp(a, "--screenshot")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.screenshot = v;
      } else if (!std::strcmp(a, "--seconds")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.seconds = std::stod(v);
        if (!(*o.seconds >= 0.0)) throw std::invalid_argument(v);
      } else if (!std::strcmp(a, "--frames")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.frames = std::stoi(v);
        if (*o.frames < 0) throw std::invalid_argument(v);
      } else if (!std::strcmp(a, "--size")) {
        const char* v = need(i, a);
        if (!v) return false;
        if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
          throw std::invalid_argument(v);
      } else {
        std::fprintf(stderr, "corvane-game: unknown flag '%s' (see --help)\n", a);
        return false;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "corvane-game: bad value for %s: '%s'\n", a, argv[i]);
      return false;
    }
  }
  return true;
}

void Run(engine::Engine& engine, const Options& o, double defaultSeconds) {
  if (o.frames) {
    for (int i = 0; i < *o.frames && !engine.quitRequested(); ++i) engine.Step();
  } else if (o.seconds || defaultSeconds > 0.0) {
    engine.RunFor(o.seconds ? *o.seconds : defaultSeconds);
  } else {
    while (!engine.quitRequested()) engine.Step();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false;
  if (!Parse(argc, argv, o, help)) return 2;
  if (help) {
    Usage();
    return 0;
  }
  // Without the demo, the engine loop alone (no game yet): headless unless a screenshot is asked for.
  const bool headless = o.headless || !o.demo;
  try {
    engine::EngineOptions eo;
    eo.simulatedClock = headless;
    engine::Engine engine(eo);
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderPipeline> pipeline;
    std::unique_ptr<engine::UiRenderer> ui;
    if (!headless || o.screenshot) {
      engine::WindowOptions wo;
      wo.width = o.width;
      wo.height = o.height;
      wo.offscreen = headless;
      window = engine::Window::Open(wo);
      pipeline = std::make_unique<engine::RenderPipeline>();
      ui = std::make_unique<engine::UiRenderer>(*pipeline);
      // Headless runs draw only the frame they capture.
      pipeline->Attach(engine, !headless);
      window->Attach(engine);
      window->SetTargetFrameRate(60);
    } else {
      engine::Screen::SetSize(o.width, o.height);
    }
    if (o.demo) {
      engine::BuildDemoScene(engine);
    } else {
      engine::Log::Info("No game yet: running the engine loop headless.");
    }
    Run(engine, o, headless ? 3.0 : 0.0);
    engine::Log::Info("Ran " + std::to_string(engine::Time::frameCount()) + " frames.");
    int code = 0;
    if (o.screenshot) {
      // Draw the frame to capture: after presenting, the back buffer holds nothing defined.
      pipeline->RenderFrame();
      code = engine::Screenshot::Capture(*o.screenshot) ? 0 : 1;
      if (code == 0) engine::Log::Info("Screenshot: " + *o.screenshot);
    }
    engine::WindowEvents::Raise(engine::WindowEvent::Quit);
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-game: %s\n", e.what());
    return 1;
  }
}
