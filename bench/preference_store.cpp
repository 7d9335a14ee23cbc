// Saving the game's nine preference keys: the SQLite store (WAL, synchronous=NORMAL, one transaction)
// against the obvious alternative, rewriting a JSON file with fsync and an atomic rename. Both write
// into the working directory (a real disk, not tmpfs, or fsync costs nothing), in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/preference_store.hpp"

namespace {

namespace fs = std::filesystem;

const char* const kKeys[9] = {"SoundEnabled", "VibrationEnabled", "Level",        "Money",       "TutorialCompleted",
                              "GamesPlayed",  "RoundsPlayed",     "WinsInARow", "LosesInARow"};

fs::path BenchDir(const char* name) {
  fs::path dir = fs::current_path() / ("bench_preference_store_" + std::string(name));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Every key changes each iteration, as after a round: all nine are written.
void BM_SqliteSave9Keys(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  fs::path dir = BenchDir("sqlite");
  {
    engine::PreferenceStore store(dir / engine::PreferenceStore::kFileName);
    int round = 0;
    for (auto _ : state) {
      ++round;
      for (int k = 0; k < 9; ++k) store.SetInt(kKeys[k], round * 10 + k);
      if (!store.Save()) state.SkipWithError("save failed");
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SqliteSave9Keys)->Unit(benchmark::kMicrosecond);

// The frame loop's call when nothing changed: no write at all.
void BM_SqliteSaveUnchanged(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  fs::path dir = BenchDir("sqlite_unchanged");
  {
    engine::PreferenceStore store(dir / engine::PreferenceStore::kFileName);
    for (int k = 0; k < 9; ++k) store.SetInt(kKeys[k], k);
    store.Save();
    const int before = store.committedSaves();
    for (auto _ : state) benchmark::DoNotOptimize(store.Save());
    if (store.committedSaves() != before) state.SkipWithError("an unchanged store was written");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SqliteSaveUnchanged)->Unit(benchmark::kMicrosecond);

void BM_JsonRewriteFsyncRename9Keys(benchmark::State& state) {
  fs::path dir = BenchDir("json");
  const fs::path file = dir / "preferences.json";
  const fs::path temp = dir / "preferences.json.tmp";
  int round = 0;
  for (auto _ : state) {
    ++round;
    nlohmann::json j;
    for (int k = 0; k < 9; ++k) j[kKeys[k]] = round * 10 + k;
    std::string text = j.dump();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("write failed");
      break;
    }
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
      state.SkipWithError("rename failed");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_JsonRewriteFsyncRename9Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
