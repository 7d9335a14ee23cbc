#pragma once
// Data manager tests: a file-backed preference store in a fresh directory, installed as the
// application's store, a fixed time zone, and a data manager whose bindings the test chooses.

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "engine/platform/sqlite_database.hpp"
#include "engine/platform/sqlite_statement.hpp"
#include "framework/modules/data/data_manager.hpp"
#include "framework/modules/data/preferences.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace datatest {

namespace fs = std::filesystem;

class MTestData final : public corvane::DataManager<MTestData> {
  ENGINE_OBJECT(MTestData, corvane::DataManager<MTestData>)

 public:
  engine::ObservableValue<int> Level{0};
  engine::ObservableValue<float> Volume{0.f};
  engine::ObservableValue<bool> Sound{false};
  engine::ObservableValue<std::string> Name{""};
  engine::ObservableValue<corvane::DateTime> Stamp{};

  // What ManagerInitialization runs; set before the manager is spawned.
  static inline std::function<void(MTestData&)> binder;

 protected:
  engine::Task<> ManagerInitialization() override {
    if (binder) binder(*this);
    return engine::Task<>::Completed();
  }
};

// Sets TZ for the test's lifetime.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) ::setenv("TZ", previous_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

class DataTest : public corvane::testing::CorvaneTest {
 protected:
  DataTest() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("corvane-data-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_);
    MTestData::binder = nullptr;
    OpenStore();
  }
  ~DataTest() override {
    MTestData::binder = nullptr;
    corvane::Preferences::Install(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path file() const { return dir_ / engine::PreferenceStore::kFileName; }
  engine::PreferenceStore& store() { return corvane::Preferences::Store(); }
  // (Re)opens the store from its file, as the next run of the game would.
  void OpenStore() {
    corvane::Preferences::Install(nullptr);  // the old store saves and closes first
    corvane::Preferences::Install(std::make_unique<engine::PreferenceStore>(file()));
  }

  // No store file at all, as on a device where another build is about to write one.
  void RemoveStoreFile() {
    corvane::Preferences::Install(nullptr);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file().string() + suffix);
  }

  MTestData& MakeManager(std::function<void(MTestData&)> bind) {
    MTestData::binder = std::move(bind);
    return *Spawn<MTestData>("Data").GetComponent<MTestData>();
  }

  // Raw access to the file, through a connection of its own.
  void ExecSql(const std::string& sql) {
    std::string error;
    engine::SqliteDatabase db = engine::SqliteDatabase::Open(file().string(), error);
    ASSERT_TRUE(db.IsOpen()) << error;
    ASSERT_TRUE(db.Exec(sql, error)) << error;
  }
  // "type|value" of a key as the file holds it, empty when absent.
  std::string RawRow(const std::string& key) {
    std::string error;
    engine::SqliteDatabase db = engine::SqliteDatabase::Open(file().string(), error);
    if (!db.IsOpen()) return "open failed: " + error;
    engine::SqliteStatement s = db.Prepare(
        "SELECT type || '|' || typeof(value) || '|' || quote(value) FROM preferences WHERE key = ?1;", error);
    if (!s.IsValid()) return "prepare failed: " + error;
    s.Bind(1, std::string_view(key));
    return s.Step() == SQLITE_ROW ? s.ColumnText(0) : std::string();
  }

  fs::path dir_;
};

}  // namespace datatest

namespace corvane {
inline void PrintTo(const DateTime& t, std::ostream* out) {
  *out << "DateTime(" << t.Ticks() << ", kind " << static_cast<int>(t.Kind()) << ")";
}
}  // namespace corvane
