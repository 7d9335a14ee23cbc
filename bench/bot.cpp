// The autoplay bot on the shipped game, headless on the simulated clock (1/60 s a frame), from a fresh
// start in memory:
//
//   BM_BotWinsLevels/N    the real time the bot takes to win the first N levels in order (the last
//                         argument is every shipped level), from the first frame of the start to the
//                         N-th round-end window. Counters: game seconds of play, frames, rounds played.
//                         A level the bot cannot win within its time limit ends the run with an error
//                         that names it.
//   BM_FrameUnderBot      one engine frame while the bot plays rounds (aiming drags, ropes, jumps,
//                         grabs, guards walking, menus between rounds); "median_us", "p90_us" and
//                         "p99_us" are the median, 90th and 99th percentiles of the frames timed.
//   BM_FrameUnderBotByLevel   every engine frame of the bot winning every shipped level in order, from
//                         a fresh start, each frame counted under the level current while it ran
//                         (its play, its round-end window, the menu before the next). Counters per
//                         level, by its name: "<name>/median_us" and "<name>/p99_us"; "levels" is how
//                         many levels were played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_data.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Game seconds one level may take before the run counts as failed.
constexpr double LEVEL_TIME_LIMIT = 150.0;

game::GameOptions Options() {
  game::GameOptions o;
  o.headless = true;
  o.dataDir = "memory";
  o.seed = 11;
  return o;
}

int ShippedLevels(game::GameApp& app) {
  for (int i = 0; i < 600; ++i) {
    if (auto* config = corvane::Managers::Resolve<game::MConfig>(); config && config->Levels())
      return static_cast<int>(config->Levels()->Levels.size());
    app.engine().Step();
  }
  return 0;
}

std::string CurrentLevelName() {
  auto* world = corvane::Managers::Resolve<game::MWorld>();
  game::LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  return level ? level->gameObject().GetName() : std::string("none");
}

void BM_BotWinsLevels(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  double gameSeconds = 0.0, frames = 0.0, rounds = 0.0;
  for (auto _ : state) {
    engine::Input::Reset();
    const Clock::time_point start = Clock::now();
    game::GameApp app(Options());
    game::Autoplay bot(app.engine());
    const int levels = state.range(0) > 0 ? static_cast<int>(state.range(0)) : ShippedLevels(app);
    const int startFrame = engine::Time::frameCount();
    std::string failure;
    while (bot.wins() < levels && failure.empty()) {
      const double since = engine::Time::time();
      const std::size_t played = bot.rounds().size();
      while (bot.rounds().size() == played && engine::Time::time() - since < LEVEL_TIME_LIMIT) app.engine().Step();
      if (bot.rounds().size() == played) failure = "no round end on " + CurrentLevelName() + " within the time limit";
      else if (!bot.rounds().back().victory) failure = "lost a round on " + CurrentLevelName();
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
    for (const game::Autoplay::Round& r : bot.rounds()) gameSeconds += r.seconds;
    frames += engine::Time::frameCount() - startFrame;
    rounds += static_cast<double>(bot.rounds().size());
  }
  state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["rounds"] = benchmark::Counter(rounds, benchmark::Counter::kAvgIterations);
}
// 1: the first level only; 0: every shipped level.
BENCHMARK(BM_BotWinsLevels)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameUnderBot(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  engine::Input::Reset();
  game::GameApp app(Options());
  game::Autoplay bot(app.engine());
  // Warm-up: the start, the first tap on play, the round under way.
  while (bot.roundsStarted() == 0 && engine::Time::time() < 30.0) app.engine().Step();
  app.engine().RunFor(1.0);
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    app.engine().Step();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    micros.push_back(us);
    state.SetIterationTime(us * 1e-6);
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["rounds"] = static_cast<double>(bot.rounds().size());
}
BENCHMARK(BM_FrameUnderBot)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(6000);

double Percentile(std::vector<double>& micros, int percent) {
  std::sort(micros.begin(), micros.end());
  return micros[std::min(micros.size() - 1, micros.size() * static_cast<std::size_t>(percent) / 100)];
}

void BM_FrameUnderBotByLevel(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  for (auto _ : state) {
    engine::Input::Reset();
    game::GameApp app(Options());
    game::Autoplay bot(app.engine());
    const int levels = ShippedLevels(app);
    // Frames by level, in the order the levels came.
    std::vector<std::pair<std::string, std::vector<double>>> frames;
    double total = 0.0;
    std::string failure;
    auto step = [&] {
      const Clock::time_point t0 = Clock::now();
      app.engine().Step();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      total += us;
      const std::string level = CurrentLevelName();
      if (level == "none") return;  // the start, before the first level is built
      if (frames.empty() || frames.back().first != level) frames.emplace_back(level, std::vector<double>());
      frames.back().second.push_back(us);
    };
    while (bot.wins() < levels && failure.empty()) {
      const double since = engine::Time::time();
      const std::size_t played = bot.rounds().size();
      while (bot.rounds().size() == played && engine::Time::time() - since < LEVEL_TIME_LIMIT) step();
      if (bot.rounds().size() == played) failure = "no round end on " + CurrentLevelName() + " within the time limit";
      else if (!bot.rounds().back().victory) failure = "lost a round on " + CurrentLevelName();
    }
    state.SetIterationTime(total * 1e-6);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
    // A level whose frames came in two runs (the menu of a lost round, say) is counted once.
    std::map<std::string, std::vector<double>> byLevel;
    for (auto& [level, micros] : frames) byLevel[level].insert(byLevel[level].end(), micros.begin(), micros.end());
    for (auto& [level, micros] : byLevel) {
      state.counters[level + "/median_us"] = Percentile(micros, 50);
      state.counters[level + "/p99_us"] = Percentile(micros, 99);
    }
    state.counters["levels"] = static_cast<double>(byLevel.size());
  }
}
BENCHMARK(BM_FrameUnderBotByLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
