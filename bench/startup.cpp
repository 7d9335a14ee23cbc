// Headless start-up of the real content: from nothing to the main menu (start-up complete, the main
// window current, the fade lifted), and the frames it takes on the simulated clock.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_core/main_menu_state.hpp"

namespace {

void BM_HeadlessStartToMainMenu(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  int frames = 0;
  for (auto _ : state) {
    game::GameOptions o;
    o.dataDir = "memory";
    auto app = std::make_unique<game::GameApp>(o);
    frames = 0;
    while (!game::AtMainMenu() && frames < 3600) {
      app->engine().Step();
      ++frames;
    }
    state.PauseTiming();
    app.reset();  // teardown is not part of start-up
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  // Most of the frames are the one-second fade: simulated time, not work.
  state.counters["simulated_s"] = frames / 60.0;
}
BENCHMARK(BM_HeadlessStartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
