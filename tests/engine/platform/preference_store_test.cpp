#include "engine/platform/preference_store.hpp"

#include "engine/platform/preference_auto_save.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "tests/support/engine_fixture.hpp"
#include "tests/support/unprivileged_child.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferenceStoreTest : public testing::EngineTest {
 protected:
  PreferenceStoreTest() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("corvane-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  ~PreferenceStoreTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / PreferenceStore::kFileName; }
  std::vector<fs::path> MovedAsideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name.find(".broken-") != std::string::npos && name.find("-wal") == std::string::npos) out.push_back(e.path());
    }
    return out;
  }
  // Runs the integrity check through a connection of its own, as a later process would.
  std::string IntegrityCheck() const {
    std::string error;
    SqliteDatabase db = SqliteDatabase::Open(file().string(), error);
    if (!db.IsOpen()) return "open failed: " + error;
    std::string r = db.QueryText("PRAGMA integrity_check;", error);
    return r.empty() ? error : r;
  }
  void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  fs::path dir_;
};

TEST_F(PreferenceStoreTest, TypedValuesReadBackAndOtherTypesAreDetectable) {
  PreferenceStore store;
  store.SetInt("Level", 7);
  store.SetFloat("Volume", 0.25f);
  store.SetString("Name", "spider");

  EXPECT_EQ(store.GetInt("Level"), 7);
  EXPECT_EQ(store.GetFloat("Volume"), 0.25f);
  EXPECT_EQ(store.GetString("Name"), "spider");
  EXPECT_EQ(store.TypeOf("Level"), PreferenceType::Int);
  EXPECT_EQ(store.TypeOf("Volume"), PreferenceType::Float);
  EXPECT_EQ(store.TypeOf("Name"), PreferenceType::Text);
  EXPECT_EQ(store.TypeOf("Missing"), std::nullopt);

  // A read of the wrong type yields nothing and leaves the value as it was.
  EXPECT_EQ(store.GetFloat("Level"), std::nullopt);
  EXPECT_EQ(store.GetString("Level"), std::nullopt);
  EXPECT_EQ(store.GetInt("Volume"), std::nullopt);
  EXPECT_EQ(store.GetInt("Name"), std::nullopt);
  EXPECT_EQ(store.GetInt("Level"), 7);

  // Writing another type replaces value and type.
  store.SetString("Level", "eight");
  EXPECT_EQ(store.TypeOf("Level"), PreferenceType::Text);
  EXPECT_EQ(store.GetInt("Level"), std::nullopt);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
  PreferenceStore store(file());
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.SetInt("c", 3);
  ASSERT_TRUE(store.Save());
  store.DeleteKey("b");
  store.DeleteKey("never-there");
  EXPECT_FALSE(store.HasKey("b"));
  ASSERT_TRUE(store.Save());
  {
    PreferenceStore reopened(file());
    EXPECT_TRUE(reopened.HasKey("a"));
    EXPECT_FALSE(reopened.HasKey("b"));
    EXPECT_TRUE(reopened.HasKey("c"));
  }
  store.DeleteAll();
  EXPECT_EQ(store.KeyCount(), 0u);
  store.SetInt("d", 4);  // written after the clear: must survive it
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened(file());
  EXPECT_EQ(reopened.KeyCount(), 1u);
  EXPECT_EQ(reopened.GetInt("d"), 4);
}

TEST_F(PreferenceStoreTest, SurvivesRestartWithEveryTypeAndEdgeValue) {
  // Rows of (key, value) that a naive store loses: extremes, NaN (SQLite stores it as NULL), negative
  // zero, text with quotes, NUL and SQL in it, and a key that reads as SQL.
  const std::string sqlKey = "x'); DROP TABLE preferences; --";
  const std::string nulText("a\0b", 3);
  {
    PreferenceStore store(file());
    EXPECT_TRUE(store.IsPersistent());
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    store.SetFloat("third", 1.f / 3.f);
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("inf", -std::numeric_limits<float>::infinity());
    store.SetFloat("negzero", -0.f);
    store.SetString("empty", "");
    store.SetString("nul", nulText);
    store.SetString(sqlKey, "'; DELETE FROM preferences; --");
    store.SetString("unicode", "pa\xC3\xBAk \xF0\x9F\x95\xB7");
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(file());
  EXPECT_EQ(store.KeyCount(), 10u);
  EXPECT_EQ(store.GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store.GetInt("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(store.GetFloat("third"), 1.f / 3.f);
  ASSERT_TRUE(store.GetFloat("nan").has_value());
  EXPECT_TRUE(std::isnan(*store.GetFloat("nan")));
  EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  ASSERT_TRUE(store.GetFloat("negzero").has_value());
  EXPECT_TRUE(std::signbit(*store.GetFloat("negzero")));
  EXPECT_EQ(store.GetString("empty"), "");
  EXPECT_EQ(store.GetString("nul"), nulText);
  EXPECT_EQ(store.GetString(sqlKey), "'; DELETE FROM preferences; --");
  EXPECT_EQ(store.GetString("unicode"), "pa\xC3\xBAk \xF0\x9F\x95\xB7");
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_TRUE(log().Lines(LogLevel::Warning).empty());
}

TEST_F(PreferenceStoreTest, UnsavedChangesAreWrittenWhenTheStoreCloses) {
  { PreferenceStore(file()).SetInt("Money", 12); }
  EXPECT_EQ(PreferenceStore(file()).GetInt("Money"), 12);
}

TEST_F(PreferenceStoreTest, SaveWritesNothingWhenNothingChanged) {
  PreferenceStore store(file());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.committedSaves(), 0);
  store.SetInt("Level", 3);
  store.SetFloat("f", 0.5f);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.committedSaves(), 1);  // both keys in one transaction

  auto walSize = [&] { return fs::file_size(fs::path(file()) += "-wal"); };
  const auto before = walSize();
  // Re-writing equal values (NaN included) is no change either.
  store.SetInt("Level", 3);
  store.SetFloat("f", 0.5f);
  EXPECT_FALSE(store.HasUnsavedChanges());
  for (int frame = 0; frame < 10; ++frame) EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.committedSaves(), 1);
  EXPECT_EQ(walSize(), before);

  store.SetInt("Level", 4);
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.committedSaves(), 2);
}

TEST_F(PreferenceStoreTest, AFailedSaveIsReportedAndLosesNothing) {
  PreferenceStore store(file());
  store.SetInt("Level", 5);
  // Another writer holds the file: the save cannot start, and must not wait for it on the main thread.
  std::string error;
  SqliteDatabase other = SqliteDatabase::Open(file().string(), error);
  ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE;", error)) << error;
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(store.Save());
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(store.committedSaves(), 0);
  auto errors = log().Lines(LogLevel::Error);  // one line, not one per attempt
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("saving to " + file().string() + " failed: database is locked"), std::string::npos) << errors[0];
  ASSERT_TRUE(other.Exec("ROLLBACK;", error));
  other.Close();

  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(log().Contains(LogLevel::Info, "[PreferenceStore]: saved to " + file().string() + " after 3 failed attempt(s)"));
  EXPECT_EQ(PreferenceStore(file()).GetInt("Level"), 5);
}

TEST_F(PreferenceStoreTest, FileIsInWalModeAndHoldsOneRowPerKey) {
  {
    PreferenceStore store(file());
    for (int i = 0; i < 9; ++i) store.SetInt("k" + std::to_string(i), i);
    ASSERT_TRUE(store.Save());
    std::string error;
    SqliteDatabase db = SqliteDatabase::Open(file().string(), error);
    EXPECT_EQ(db.QueryText("PRAGMA journal_mode;", error), "wal");
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM preferences;", error), "9");
  }
  EXPECT_EQ(IntegrityCheck(), "ok");
}

// Why each row: not a database at all; a database whose page is smashed (opens, fails the check);
// a file with a valid header and nothing else behind it.
struct BrokenFileCase {
  const char* name;
  std::string (*make)(const fs::path& goodFile);
};

std::string GarbageBytes(const fs::path&) {
  std::string s;
  std::mt19937 rng(42);
  for (int i = 0; i < 8192; ++i) s.push_back(static_cast<char>(rng()));
  return s;
}

std::string SmashedPage(const fs::path& good) {
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Page 2 (the table's b-tree page): overwrite its header.
  for (std::size_t i = 4096; i < 4096 + 64 && i < bytes.size(); ++i) bytes[i] = '\x5a';
  return bytes;
}

std::string TruncatedHeader(const fs::path& good) {
  std::ifstream in(good, std::ios::binary);
  std::string bytes(100, '\0');
  in.read(bytes.data(), 100);
  return bytes + std::string(300, '\x01');
}

class PreferenceStoreRecoveryTest : public PreferenceStoreTest,
                                    public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(PreferenceStoreRecoveryTest, BrokenFileIsMovedAsideAndTheStoreStartsEmpty) {
  {
    PreferenceStore store(file());
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
    ASSERT_TRUE(store.Save());
  }
  ASSERT_FALSE(fs::exists(fs::path(file()) += "-wal"));  // closed cleanly: all in the main file
  const std::string broken = GetParam().make(file());
  WriteFile(file(), broken);

  PreferenceStore store(file());
  EXPECT_EQ(store.KeyCount(), 0u);
  EXPECT_TRUE(store.IsPersistent());
  ASSERT_FALSE(store.movedAsideTo().empty());
  auto aside = MovedAsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0], store.movedAsideTo());
  // Kept byte for byte, under a timestamped name.
  std::ifstream in(aside[0], std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, broken);
  EXPECT_NE(aside[0].filename().string().find(std::string(PreferenceStore::kFileName) + ".broken-20"),
            std::string::npos);
  auto warnings = log().Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("moved aside to " + aside[0].string()), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(file().string()), std::string::npos);

  // The fresh store works and persists.
  store.SetInt("Level", 2);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(file()).GetInt("Level"), 2);
  EXPECT_EQ(IntegrityCheck(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Files, PreferenceStoreRecoveryTest,
                         ::testing::Values(BrokenFileCase{"Garbage", GarbageBytes},
                                           BrokenFileCase{"SmashedPage", SmashedPage},
                                           BrokenFileCase{"TruncatedHeader", TruncatedHeader}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, AZeroByteFileIsAnEmptyStoreNotABrokenOne) {
  WriteFile(file(), "");
  PreferenceStore store(file());
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_TRUE(store.movedAsideTo().empty());
  EXPECT_TRUE(log().Lines(LogLevel::Warning).empty());
}

TEST_F(PreferenceStoreTest, ADirectoryInTheWayIsMovedAsideLikeAnyUnopenableFile) {
  fs::create_directories(file() / "child");
  PreferenceStore store(file());
  EXPECT_TRUE(store.IsPersistent());
  ASSERT_FALSE(store.movedAsideTo().empty());
  EXPECT_TRUE(fs::is_directory(store.movedAsideTo() / "child"));  // kept, contents and all
  EXPECT_EQ(log().Lines(LogLevel::Warning).size(), 1u);
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Save());
}

TEST_F(PreferenceStoreTest, AnUncreatableDataDirectoryLeavesAWorkingMemoryStore) {
  WriteFile(dir_ / "blocker", "not a directory");
  PreferenceStore store(dir_ / "blocker" / "sub" / PreferenceStore::kFileName);
  EXPECT_FALSE(store.IsPersistent());
  auto errors = log().Lines(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("[PreferenceStore]: cannot create the data directory ", 0), 0u) << errors[0];
  store.SetInt("a", 1);
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_FALSE(store.Save());  // not kept: never reported as saved
  EXPECT_EQ(store.GetInt("a"), 1);
  PreferenceStore memoryOnly;
  memoryOnly.SetInt("a", 1);
  EXPECT_TRUE(memoryOnly.Save());
}

// A child process saves 100 times and reports each completed save through a pipe; the parent kills it
// with SIGKILL part-way. The file must pass its integrity check and hold the last reported save (or
// the one after it, completed but killed before its report was written).
// A sound file that cannot be had at start-up (another process holds it; the disk refuses to grow the
// shared-memory index, as when it is full) is no broken file: moving it aside would lose the progress.
TEST_F(PreferenceStoreTest, ASoundFileThatCannotBeHadNowIsLeftAsItIs) {
  const auto saveLevel7 = [&] {
    PreferenceStore store(file());
    store.SetInt("Level", 7);
    ASSERT_TRUE(store.Save());
  };
  const auto expectUnusedThenIntact = [&](const PreferenceStore& store) {
    EXPECT_TRUE(store.movedAsideTo().empty());
    EXPECT_TRUE(MovedAsideFiles().empty());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(store.GetInt("Level").has_value());
  };

  // Locked by another connection for longer than the start-up waits.
  saveLevel7();
  {
    std::string error;
    SqliteDatabase other = SqliteDatabase::Open(file().string(), error);
    ASSERT_TRUE(other.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM preferences;", error))
        << error;
    PreferenceStore locked(file());
    expectUnusedThenIntact(locked);
    auto errors = log().Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "[PreferenceStore]: store file " + file().string() +
                             " cannot be used now (database is locked); it is left as it is, and this run's "
                             "preferences will not be kept");
    locked.SetInt("Level", 0);
    EXPECT_FALSE(locked.Save());  // never reported as kept, never written over the file
    ASSERT_TRUE(other.Exec("ROLLBACK;", error));
  }
  EXPECT_EQ(PreferenceStore(file()).GetInt("Level"), 7);

  // An I/O error at open, in a child whose file-size limit the index cannot fit in.
  ASSERT_FALSE(fs::exists(fs::path(file()) += "-shm"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Log::SetEnabled(false);
    PreferenceStore store(file());
    ::_exit(store.movedAsideTo().empty() && !store.IsPersistent() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(MovedAsideFiles().empty());
  EXPECT_EQ(PreferenceStore(file()).GetInt("Level"), 7);
}

// Another writer in the middle of a transaction while the store opens is a passing condition: the store
// loads as usual and saves once the writer is done.
TEST_F(PreferenceStoreTest, AWriterBusyAtOpenDoesNotMakeTheStoreReadOnly) {
  {
    PreferenceStore first(file());
    first.SetInt("Level", 4);
    ASSERT_TRUE(first.Save());
  }
  std::string error;
  SqliteDatabase other = SqliteDatabase::Open(file().string(), error);
  ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE;", error)) << error;
  PreferenceStore store(file());
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_FALSE(store.IsReadOnly());
  EXPECT_EQ(store.GetInt("Level"), 4);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty()) << log().Lines(LogLevel::Error).front();
  ASSERT_TRUE(other.Exec("ROLLBACK;", error));
  store.SetInt("Level", 5);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(file()).GetInt("Level"), 5);
}

TEST_F(PreferenceStoreTest, SurvivesKillDuringSaves) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const fs::path path = file();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    Log::SetEnabled(false);
    {
      PreferenceStore store(path);
      for (int i = 0; i < 100; ++i) {
        store.SetInt("Level", i);
        store.SetInt("Money", i * 10);
        store.SetFloat("Ratio", static_cast<float>(i) / 100.f);
        store.SetString("Tag", "save-" + std::to_string(i));
        for (int k = 0; k < 5; ++k) store.SetInt("counter" + std::to_string(k), i + k);
        if (!store.Save()) ::_exit(2);
        unsigned char done = static_cast<unsigned char>(i);
        if (::write(fds[1], &done, 1) != 1) ::_exit(3);
        // Slow the loop a little so that the kill lands in the middle of the run.
        ::usleep(1000);
      }
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int last = -1;
  unsigned char b;
  while (last < 30 && ::read(fds[0], &b, 1) == 1) last = b;
  ::kill(child, SIGKILL);
  while (::read(fds[0], &b, 1) == 1) last = b;  // reports written before the kill landed
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own (status " << status << ")";
  ASSERT_GE(last, 30);
  ASSERT_LT(last, 99);

  EXPECT_EQ(IntegrityCheck(), "ok");
  PreferenceStore store(path);
  EXPECT_TRUE(store.movedAsideTo().empty());
  ASSERT_TRUE(store.GetInt("Level").has_value());
  const int level = *store.GetInt("Level");
  EXPECT_TRUE(level == last || level == last + 1) << "level " << level << ", last reported " << last;
  // The keys of one save are all from the same save.
  EXPECT_EQ(store.GetInt("Money"), level * 10);
  EXPECT_EQ(store.GetFloat("Ratio"), static_cast<float>(level) / 100.f);
  EXPECT_EQ(store.GetString("Tag"), "save-" + std::to_string(level));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(store.GetInt("counter" + std::to_string(k)), level + k);
}

TEST_F(PreferenceStoreTest, AutoSaveWritesAtTheEndOfAFrameThatChangedSomethingOnly) {
  PreferenceStore store(file());
  PreferenceAutoSave autoSave(engine(), store);
  Frames(30);
  EXPECT_EQ(store.committedSaves(), 0);
  int hookFrame = -1;
  engine().AddHook(FrameStage::Update, 0, [&] {
    if (Time::frameCount() == hookFrame) store.SetInt("Level", hookFrame);
  });
  hookFrame = Time::frameCount() + 1;
  Frames(1);
  EXPECT_EQ(store.committedSaves(), 1);
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(PreferenceStore(file()).GetInt("Level"), hookFrame);  // on disk already
  Frames(30);
  EXPECT_EQ(store.committedSaves(), 1);
}

// Places a later run meets read-only: a folder that takes no new file (so no WAL index either), a file
// that takes no write, both; and a folder made read-only after a kill, its WAL still holding the last
// save. Each is read as it stands, once said to keep nothing, and left as it was.
TEST_F(PreferenceStoreTest, AReadOnlyPlaceIsReadAndKeepsNothing) {
  struct Case {
    const char* name;
    fs::perms folder, file;
    bool killedAfterSaving;
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  const fs::perms ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms rx = ro | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const fs::perms rwx = fs::perms::all;
  for (const Case& c :
       {Case{"read-only-folder", rx, rw, false}, Case{"read-only-file", rwx, ro, false},
        Case{"read-only-both", rx, ro, false}, Case{"read-only-folder-after-a-kill", rx, rw, true}}) {
    SCOPED_TRACE(c.name);
    const fs::path place = dir_ / c.name;
    const fs::path f = place / PreferenceStore::kFileName;
    fs::create_directories(place);
    auto save = [&] {
      PreferenceStore store(f);
      store.SetInt("Level", 5);
      store.SetInt("Money", 999);
      return store.Save();
    };
    if (c.killedAfterSaving) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Log::SetEnabled(false);
        PreferenceStore store(f);
        store.SetInt("Level", 5);
        store.SetInt("Money", 999);
        ::_exit(store.Save() ? 0 : 1);  // the connection is never closed: the WAL stays
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      ASSERT_GT(fs::file_size(fs::path(f) += "-wal"), 0u);
    } else {
      ASSERT_TRUE(save());
      ASSERT_FALSE(fs::exists(fs::path(f) += "-wal"));
    }
    const std::vector<fs::path> before = [&] {
      std::vector<fs::path> names;
      for (const auto& e : fs::directory_iterator(place)) names.push_back(e.path());
      std::sort(names.begin(), names.end());
      return names;
    }();
    fs::permissions(f, c.file);
    fs::permissions(place, c.folder);

    const testing::ChildResult child = testing::RunUnprivileged([&] {
      log().Clear();
      PreferenceStore store(f);
      std::string report = "Level=" + std::to_string(store.GetInt("Level").value_or(-1)) +
                           " Money=" + std::to_string(store.GetInt("Money").value_or(-1)) +
                           " readOnly=" + std::to_string(store.IsReadOnly()) +
                           " persistent=" + std::to_string(store.IsPersistent());
      store.SetInt("Level", 6);
      report += " save=" + std::to_string(store.Save()) + " save=" + std::to_string(store.Save()) + "\n";
      for (const std::string& line : log().Lines(LogLevel::Error)) report += line + "\n";
      for (const std::string& line : log().Lines(LogLevel::Warning)) report += line + "\n";
      return report;
    });
    fs::permissions(place, rwx);
    fs::permissions(f, rw);
    if (!child.skipReason.empty()) GTEST_SKIP() << child.skipReason;

    const std::vector<std::string> lines = child.ReportLines();
    ASSERT_EQ(lines.size(), 2u) << child.report;
    EXPECT_EQ(lines[0], "Level=5 Money=999 readOnly=1 persistent=0 save=0 save=0");
    const std::string head = "[PreferenceStore]: store file " + f.string() + " cannot be written (";
    const std::string tail = "); its values are read, and this run keeps nothing";
    EXPECT_EQ(lines[1].rfind(head, 0), 0u) << lines[1];
    EXPECT_TRUE(lines[1].size() > tail.size() &&
                lines[1].compare(lines[1].size() - tail.size(), tail.size(), tail) == 0)
        << lines[1];

    // Left as it was: the same files, the saved values.
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(place)) after.push_back(e.path());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    PreferenceStore reopened(f);
    EXPECT_EQ(reopened.GetInt("Level"), 5);
    EXPECT_EQ(reopened.GetInt("Money"), 999);
  }
}

// Read-only is no shelter for a broken file: in a folder that takes a new file it is moved aside and
// replaced, as a writable one is.
TEST_F(PreferenceStoreTest, AReadOnlyBrokenFileIsStillMovedAside) {
  const std::string garbage = GarbageBytes(file());
  WriteFile(file(), garbage);
  fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, fs::perms::all);
  const testing::ChildResult child = testing::RunUnprivileged([&] {
    PreferenceStore store(file());
    store.SetInt("Level", 3);
    return "persistent=" + std::to_string(store.IsPersistent()) +
           " readOnly=" + std::to_string(store.IsReadOnly()) +
           " moved=" + std::to_string(!store.movedAsideTo().empty()) +
           " save=" + std::to_string(store.Save());
  });
  if (!child.skipReason.empty()) GTEST_SKIP() << child.skipReason;
  EXPECT_EQ(child.report, "persistent=1 readOnly=0 moved=1 save=1");
  auto aside = MovedAsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream in(aside[0], std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), garbage);
  EXPECT_EQ(PreferenceStore(file()).GetInt("Level"), 3);
}

TEST_F(PreferenceStoreTest, DataDirectoryFlagWinsOverThePerUserPath) {
  EXPECT_EQ(PreferenceStore::DataDirectory("/some/dir", "Org", "App"), fs::path("/some/dir"));
}

}  // namespace
}  // namespace engine
