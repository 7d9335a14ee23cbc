// The game's executable: the game in a window where there is a display, headless otherwise (or with
// --headless), on the simulated clock; and the renderer demo scene (--demo render).
#include <signal.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/demo_scene.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/platform/host_resolver.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/ui/ui_renderer.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/app_core/cocoon_surface.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_core/input_session.hpp"
#include "game/autoplay/soak.hpp"

namespace {

void Usage() {
  std::printf(
      "usage: corvane-game [options]\n"
      "  --headless          no window, simulated clock (the default when there is no display)\n"
      "  --seconds S         run S seconds, then quit (headless default: 20)\n"
      "  --frames N          run N frames, then quit\n"
      "  --screenshot FILE   write a PNG of the last frame at exit (headless: drawn offscreen)\n"
      "  --autoplay          a bot plays through the same pointer events a player makes (headless default)\n"
      "  --no-autoplay       headless without the bot\n"
      "  --lose              the bot loses its first round that allows it, with a grab a guard sees\n"
      "  --levels N          with the bot: quit once it has won N rounds (headless default time: 900 s)\n"
      "  --soak N            with the bot: play N rounds in this process and check for leaks (resident\n"
      "                      memory flat after the warm-up, each level's rounds starting with as many\n"
      "                      scene objects); exit status 1 when the check fails\n"
      "  --lose-every K      with --soak: the bot blunders every K rounds, so that rounds are lost too\n"
      "  --content DIR       content folder (default: the source tree's content/)\n"
      "  --data-dir DIR      where the saved progress lives (default: the per-user preference folder;\n"
      "                      'memory' keeps nothing)\n"
      "  --log-file FILE     also write the log to FILE\n"
      "  --seed N            seed the random generator (reproducible runs)\n"
      "  --size WxH          window / offscreen size in pixels (default 540x960)\n"
      "  --network-probe URL|off\n"
      "                      the connectivity check's address (http or https), or off (headless default:\n"
      "                      off; windowed: the real public address)\n"
      "  --record FILE       write the run's input (player or bot) to FILE, to replay it later\n"
      "  --replay FILE       play the input recorded in FILE instead of a player or bot, then compare the\n"
      "                      final state with the recorded one (exit status 1 when it differs)\n"
      "                      Both run on the simulated clock, in a window too (each frame 1/60 s).\n"
      "  --demo render       the renderer and UI demo scene instead of the game\n"
      "  --debug-ai          draw the enemies' vision cones, hearing, routes and states (F3 in a window)\n"
      "  --help\n");
}

struct Options {
  std::optional<bool> headless;
  std::optional<bool> autoplay;
  bool lose = false;
  bool debugAi = false;
  int levels = 0;
  int soak = 0;
  int loseEvery = 0;
  bool demo = false;
  std::optional<std::string> screenshot;
  std::optional<double> seconds;
  std::optional<int> frames;
  int width = 540, height = 960;
  bool sizeGiven = false;
  std::string contentDir, dataDir, logFile, record, replay;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> networkProbe;
};

// Returns false (after printing why) on bad flags.
// The whole value or nothing: "5s" is not 5, and "-5" is no count or seed.
template <class T>
T Number(std::string_view v) {
  T out{};
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (ec != std::errc{} || end != v.data() + v.size()) throw std::invalid_argument(std::string(v));
  return out;
}

// A folder or file flag: an empty value names no place (and would quietly mean a default one).
const char* Place(const char* v) {
  if (!*v) throw std::invalid_argument(v);
  return v;
}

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
      if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
        help = true;
      } else if (!std::strcmp(a, "--headless")) {
        o.headless = true;
      } else if (!std::strcmp(a, "--autoplay")) {
        o.autoplay = true;
      } else if (!std::strcmp(a, "--no-autoplay")) {
        o.autoplay = false;
      } else if (!std::strcmp(a, "--lose")) {
        o.lose = true;
      } else if (!std::strcmp(a, "--levels")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.levels = Number<int>(v);
        if (o.levels <= 0) throw std::invalid_argument(v);
      } else if (!std::strcmp(a, "--soak") || !std::strcmp(a, "--lose-every")) {
        const char* v = need(i, a);
        if (!v) return false;
        int& n = std::strcmp(a, "--soak") == 0 ? o.soak : o.loseEvery;
        n = Number<int>(v);
        if (n <= 0) throw std::invalid_argument(v);
      } else if (!std::strcmp(a, "--debug-ai")) {
        o.debugAi = true;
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
        o.screenshot = Place(v);
      } else if (!std::strcmp(a, "--seconds")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.seconds = Number<double>(v);
        if (!std::isfinite(*o.seconds) || *o.seconds < 0.0) throw std::invalid_argument(v);
      } else if (!std::strcmp(a, "--frames")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.frames = Number<int>(v);
        if (*o.frames < 0) throw std::invalid_argument(v);
      } else if (!std::strcmp(a, "--size")) {
        const char* v = need(i, a);
        if (!v) return false;
        const std::string_view size(v);
        const std::size_t x = size.find('x');
        if (x == std::string_view::npos) throw std::invalid_argument(v);
        o.width = Number<int>(size.substr(0, x));
        o.height = Number<int>(size.substr(x + 1));
        if (o.width <= 0 || o.height <= 0) throw std::invalid_argument(v);
        o.sizeGiven = true;
      } else if (!std::strcmp(a, "--content")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.contentDir = Place(v);
      } else if (!std::strcmp(a, "--data-dir")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.dataDir = Place(v);
      } else if (!std::strcmp(a, "--record") || !std::strcmp(a, "--replay")) {
        const char* v = need(i, a);
        if (!v) return false;
        (std::strcmp(a, "--record") == 0 ? o.record : o.replay) = Place(v);
      } else if (!std::strcmp(a, "--log-file")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.logFile = Place(v);
      } else if (!std::strcmp(a, "--network-probe")) {
        const char* v = need(i, a);
        if (!v) return false;
        std::string why = "it is empty";
        if (!*v || !engine::AppSettings::IsValidNetworkProbe(v, &why)) {
          std::fprintf(stderr, "corvane-game: bad value for --network-probe: '%s': %s\n", v, why.c_str());
          return false;
        }
        o.networkProbe = v;
      } else if (!std::strcmp(a, "--seed")) {
        const char* v = need(i, a);
        if (!v) return false;
        o.seed = Number<std::uint64_t>(v);
      } else {
        std::fprintf(stderr, "corvane-game: unknown flag '%s' (see --help)\n", a);
        return false;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "corvane-game: bad value for %s: '%s'\n", a, argv[i]);
      return false;
    }
  }
  const char* conflict = !o.record.empty() && !o.replay.empty() ? "--record and --replay"
                         : !o.replay.empty() && o.autoplay.value_or(false) ? "--replay and --autoplay"
                         : o.soak > 0 && (!o.replay.empty() || o.autoplay == false) ? "--soak and --replay or --no-autoplay"
                         : (!o.record.empty() || !o.replay.empty()) && o.demo ? "--record or --replay and --demo"
                                                                              : nullptr;
  if (conflict) {
    std::fprintf(stderr, "corvane-game: %s cannot be used together\n", conflict);
    return false;
  }
  if (o.loseEvery > 0 && o.soak == 0) {
    std::fprintf(stderr, "corvane-game: --lose-every needs --soak\n");
    return false;
  }
  return true;
}

// --log-file: opened before anything is logged, watched until the very end (the game's teardown logs
// too), so that a log that could not be written fails the run.
class LogFile {
 public:
  explicit LogFile(const std::string& path) {
    if (path.empty()) return;
    sink_ = std::make_shared<engine::FileLogSink>(path);
    if (!sink_->IsOpen()) {
      std::fprintf(stderr, "corvane-game: cannot open the log file '%s': %s\n", path.c_str(),
                   sink_->OpenError().c_str());
      return;
    }
    engine::Log::AddSink(sink_);
  }
  ~LogFile() {
    if (sink_) engine::Log::RemoveSink(sink_.get());
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool Opened() const { return !sink_ || sink_->IsOpen(); }
  // The run's exit code, made a failure when the log could not be written.
  int Checked(int code) const {
    if (!sink_ || sink_->WriteFailure().empty()) return code;
    std::fprintf(stderr, "corvane-game: the log file '%s' could not be written: %s\n", sink_->path().c_str(),
                 sink_->WriteFailure().c_str());
    return code != 0 ? code : 1;
  }

 private:
  std::shared_ptr<engine::FileLogSink> sink_;
};

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// SIGTERM and SIGINT (Ctrl-C) quit the game like a window close, with or without a window: saved, shut
// down in order, exit status 0. The handler only records the signal, which is all it may safely do; the
// frame loop turns it into the quit request.
volatile std::sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int signo) {
  if (g_quitSignal != 0) {
    // A second signal while the first is still being acted on (a shutdown that hangs, a load that takes
    // long): end at once, with the signal's own status. Both calls are async-signal-safe; the signal is
    // blocked inside its handler, so it strikes as the handler returns.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signo, &fallback, nullptr);
    ::raise(signo);
    return;
  }
  g_quitSignal = signo;
}

// Before any window: SDL then keeps these handlers instead of installing its own.
void InstallQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGINT}) ::sigaction(signo, &action, nullptr);
}

// First thing of each frame, before the window's own events.
void WatchQuitSignals(engine::Engine& engine) {
  engine.AddHook(engine::FrameStage::PlatformEvents, engine::hook_order::kQuitSignals, [&engine] {
    if (const int signo = g_quitSignal) engine::WindowEvents::RequestQuit(engine, signo == SIGTERM ? "SIGTERM" : "SIGINT");
  });
}

void Run(engine::Engine& engine, const Options& o, double defaultSeconds) {
  WatchQuitSignals(engine);
  if (o.frames) {
    for (int i = 0; i < *o.frames && !engine.stopRequested(); ++i) engine.Step();
  } else if (o.seconds || defaultSeconds > 0.0) {
    engine.RunFor(o.seconds ? *o.seconds : defaultSeconds);
  } else {
    while (!engine.stopRequested()) engine.Step();
  }
}

int RunDemo(const Options& o, bool headless) {
  engine::EngineOptions eo;
  eo.simulatedClock = headless;
  engine::Engine engine(eo);
  game::InstallCocoonSurface();  // the demo shows a cocoon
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
    pipeline->Attach(engine, !headless);
    window->Attach(engine);
    window->SetTargetFrameRate(60);
  } else {
    engine::Screen::SetSize(o.width, o.height);
  }
  app::BuildDemoScene(engine);
  Run(engine, o, headless ? 3.0 : 0.0);
  int code = 0;
  if (o.screenshot) {
    pipeline->RenderFrame();
    code = engine::Screenshot::Capture(*o.screenshot) ? 0 : 1;
    if (code == 0) engine::Log::Info("Screenshot: " + *o.screenshot);
  }
  engine::WindowEvents::Raise(engine::WindowEvent::Quit);
  return code;
}

int RunGame(const Options& o, bool headless) {
  const bool replay = !o.replay.empty();
  // Headless runs (tests, CI, tools) send nothing off the machine unless told to; a player's window
  // keeps the monitor's real address. Names are looked up by the system, off the frame's thread.
  // Recorded and replayed runs depend on nothing outside either.
  const bool offline = headless || !o.record.empty() || replay;
  game::GameOptions go;
  go.networkProbe =
      o.networkProbe.value_or(offline ? std::string(engine::AppSettings::kNetworkProbeOff) : std::string());
  go.headless = headless;
  go.offscreenRendering = headless && o.screenshot.has_value();
  go.width = o.width;
  go.height = o.height;
  go.contentDir = o.contentDir;
  go.dataDir = o.dataDir;
  go.seed = o.seed;
  go.showEnemyDebugView = o.debugAi;
  std::unique_ptr<game::InputSession> session;
  if (!o.record.empty() || replay)
    session = std::make_unique<game::InputSession>(
        game::InputSession::Request{replay ? game::InputSession::Mode::Replay : game::InputSession::Mode::Record,
                                    replay ? o.replay : o.record, o.sizeGiven},
        go);
  game::GameApp app(go);
  // Installed for the run, which the app's engine is; nothing looks a name up before the first frame.
  engine::HostResolver::Install(std::make_shared<engine::SystemHostResolver>());
  if (session) session->Start(app);
  // Headless without a bot would only show the menu: the bot plays unless told not to (or a replay plays).
  std::unique_ptr<game::Autoplay> bot;
  std::unique_ptr<game::Soak> soak;
  if (o.autoplay.value_or(headless && !replay) || o.soak > 0) {
    game::AutoplayOptions ao;
    ao.intent = o.lose ? game::Intent::Blunder : game::Intent::Stealth;
    ao.stopAfterWins = o.levels;
    bot = std::make_unique<game::Autoplay>(app.engine(), ao);
  }
  if (o.soak > 0) {
    game::SoakOptions so;
    so.rounds = o.soak;
    so.loseEvery = o.loseEvery;
    soak = std::make_unique<game::Soak>(app.engine(), *bot, so);
  }
  // A replay stops itself after the recording's last frame; winning a number of rounds takes longer than
  // the default look at the game. A soak stops after its last round; its time limit only ends one that
  // got stuck (two minutes of game time a round is far more than any level takes).
  const double headlessSeconds = o.soak > 0 ? 120.0 * o.soak : o.levels > 0 ? 900.0 : 20.0;
  Run(app.engine(), o, headless && !replay ? headlessSeconds : 0.0);
  int code = app.ReportEnd();
  if (bot) {
    engine::Log::Info(bot->Summary());
    if (o.levels > 0 || soak) std::printf("%s\n", bot->Summary().c_str());
  }
  if (soak) {
    const std::string summary = soak->Summary();
    engine::Log::Info(summary);
    std::printf("%s\n", summary.c_str());
    const game::SoakVerdict verdict = soak->Verdict();
    if (!verdict.passed) {
      std::fprintf(stderr, "corvane-game: soak failed: %s\n", verdict.reason.c_str());
      if (code == 0) code = 1;
    } else {
      std::printf("Soak: passed\n");
    }
  }
  if (session) {
    // On the standard output too: a release build logs nothing.
    const game::InputSession::Outcome end = session->Finish();
    std::printf("%s\n", end.finalState.c_str());
    if (!end.failure.empty()) std::fprintf(stderr, "corvane-game: %s\n", end.failure.c_str());
    if (end.code != 0) code = end.code;
  }
  if (o.screenshot) {
    if (app.Screenshot(*o.screenshot)) {
      engine::Log::Info("Screenshot: " + *o.screenshot);
    } else {
      code = 1;
    }
  }
  return code;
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
  LogFile logFile(o.logFile);
  if (!logFile.Opened()) return 1;
  InstallQuitSignals();
  bool headless = o.headless.value_or(!HasDisplay());
  if (!o.headless && headless) engine::Log::Info("No display found: running headless (see --help).");
  try {
    return logFile.Checked(o.demo ? RunDemo(o, headless) : RunGame(o, headless));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-game: %s\n", e.what());
    return 1;
  }
}
