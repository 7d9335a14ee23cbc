// What a bound value's change costs the frame that makes it: written to the in-memory store only
// (saveOnChange false) against flushed to the SQLite file at once (saveOnChange true), plus the
// date-time encoding in UTC and in local time (the local one asks the time zone for its offset twice).
// The store file lives in the working directory (a real disk, so the flush pays its write).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/modules/data/data_manager.hpp"
#include "framework/modules/data/preferences.hpp"

namespace {

namespace fs = std::filesystem;

class MBenchData final : public corvane::DataManager<MBenchData> {
  ENGINE_OBJECT(MBenchData, corvane::DataManager<MBenchData>)

 public:
  engine::ObservableValue<int> Level{0};
  static inline bool saveOnChange = false;

 protected:
  engine::Task<> ManagerInitialization() override {
    BindIntRP(Level, "Level", 1, saveOnChange);
    return engine::Task<>::Completed();
  }
};

void BoundChange(benchmark::State& state, bool saveOnChange) {
  engine::Log::SetConsoleEnabled(false);
  fs::path dir = fs::current_path() / "bench_data";
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    engine::Engine engine;
    corvane::Preferences::Install(std::make_unique<engine::PreferenceStore>(dir / engine::PreferenceStore::kFileName));
    MBenchData::saveOnChange = saveOnChange;
    auto object = std::make_unique<engine::SceneObject>("Data");
    MBenchData& data = object->AddComponent<MBenchData>();
    engine.activeScene().Adopt(std::move(object));
    int level = 1;
    for (auto _ : state) data.Level = ++level;
    corvane::Preferences::Install(nullptr);
  }
  fs::remove_all(dir);
}

void BM_BoundIntChange_Memory(benchmark::State& state) { BoundChange(state, false); }
void BM_BoundIntChange_Flushed(benchmark::State& state) { BoundChange(state, true); }

void DateTimeRoundTrip(benchmark::State& state, corvane::DateTimeKind kind) {
  const corvane::DateTime t = corvane::DateTime::FromCivil(2026, 7, 15, 8, 30, 0, kind);
  for (auto _ : state) {
    std::int64_t packed = t.ToBinary();
    benchmark::DoNotOptimize(packed);
    corvane::DateTime back = corvane::DateTime::FromBinary(packed);
    benchmark::DoNotOptimize(back);
  }
}
void BM_DateTimeRoundTrip_Utc(benchmark::State& state) { DateTimeRoundTrip(state, corvane::DateTimeKind::Utc); }
void BM_DateTimeRoundTrip_Local(benchmark::State& state) { DateTimeRoundTrip(state, corvane::DateTimeKind::Local); }

}  // namespace

BENCHMARK(BM_BoundIntChange_Memory);
BENCHMARK(BM_BoundIntChange_Flushed);
BENCHMARK(BM_DateTimeRoundTrip_Utc);
BENCHMARK(BM_DateTimeRoundTrip_Local);
