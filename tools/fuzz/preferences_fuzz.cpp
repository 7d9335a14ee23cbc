// Fuzzes the preference store's readers: opening a store file (SQLite, moved aside when broken), loading
// its rows, and the data managers' decoding of what a key holds (numbers, switches, texts, date-times,
// JSON records), then one save over what was read, as the game's first change of progress does.
//
// The first byte picks the form of the rest:
//   'f'  the bytes of the store file itself (most mutations make no database: the open's checks)
//   else rows, written into a well-formed store file through SQL, so that the row reader and the decoders
//        see every type tag, storage class and text: each row is
//        [type tag][storage: 0 integer, 1 real, 2 text, 3 null, 4 blob][key length][key][value length][value]
//        with an integer or real value read from the value's bytes.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/preference_store.hpp"
#include "engine/platform/sqlite_database.hpp"
#include "engine/platform/sqlite_statement.hpp"
#include "framework/modules/data/preferences.hpp"
#include "framework/modules/data/prefs_codec.hpp"

namespace fuzz {
namespace fs = std::filesystem;

// The keys the game's saved progress binds, and a record key (the record form has no user in the game,
// but any data manager may read one).
constexpr const char* kKeys[] = {
    "SoundEnabled", "VibrationEnabled", "Level",      "Money",       "TutorialCompleted",
    "GamesPlayed",  "RoundsPlayed",     "WinsInARow", "LosesInARow", "Record"};

ENGINE_ENUM(Mood, Calm, Alert)

struct Record {
  int count = 0;
  float ratio = 0.f;
  bool flag = false;
  std::string label;
  std::vector<int> list;
  Mood mood = Mood::Calm;
  void VisitFields(engine::FieldVisitor& v) {
    v.Field("count", count);
    v.Field("ratio", ratio);
    v.Field("flag", flag);
    v.Field("label", label);
    v.Field("list", list);
    v.Field("mood", mood);
  }
};

struct Folder {
  fs::path dir;
  Folder() {
    engine::Log::SetConsoleEnabled(false);
    // In memory where the system has it: every save syncs the file, which on a disk costs milliseconds.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / ("corvane-fuzz-preferences-" + std::to_string(::getpid()));
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path Fresh() const {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir / std::string(engine::PreferenceStore::kFileName);
  }
};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view Take(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string_view out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void WriteRows(const fs::path& file, Bytes in) {
  std::string error;
  engine::SqliteDatabase db = engine::SqliteDatabase::Open(file.string(), error);
  if (!db.IsOpen()) return;
  db.Exec(
      "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;",
      error);
  engine::SqliteStatement insert =
      db.Prepare("INSERT OR REPLACE INTO preferences(key, type, value) VALUES(?1, ?2, ?3);", error);
  if (!insert.IsValid()) return;
  while (!in.empty()) {
    const auto type = static_cast<std::int8_t>(in.Byte());
    const int storage = in.Byte() % 5;
    std::string_view key = in.Take(in.Byte());
    // A short key byte picks one of the game's keys, so that rows meet the readers that ask for them.
    std::string name =
        key.size() == 1 ? kKeys[static_cast<unsigned char>(key[0]) % std::size(kKeys)] : std::string(key);
    std::string_view value = in.Take(in.Byte());
    insert.Reset();
    insert.Bind(1, std::string_view(name));
    insert.Bind(2, static_cast<std::int64_t>(type));
    switch (storage) {
      case 0: {
        std::int64_t v = 0;
        std::memcpy(&v, value.data(), std::min(value.size(), sizeof v));
        insert.Bind(3, v);
        break;
      }
      case 1: {
        double v = 0;
        std::memcpy(&v, value.data(), std::min(value.size(), sizeof v));
        insert.Bind(3, v);
        break;
      }
      case 2:
        insert.Bind(3, value);
        break;
      case 3:
        insert.BindNull(3);
        break;
      default:
        sqlite3_bind_blob(insert.get(), 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        break;
    }
    insert.Step();
  }
  insert = {};
  db.Exec("COMMIT;", error);
}

void ReadEverything() {
  using corvane::PrefsCodec;
  for (const char* key : kKeys) {
    (void)PrefsCodec::GetInt(key, 0);
    (void)PrefsCodec::GetFloat(key, 0.f);
    (void)PrefsCodec::GetBool(key, false);
    (void)PrefsCodec::GetString(key, "");
    try {
      (void)PrefsCodec::GetDateTime(key, corvane::DateTime());
    } catch (const std::invalid_argument&) {
      // A stored text that is no packed date-time is raised to the caller, by contract.
    }
    Record record;
    (void)PrefsCodec::ReadRecord(key, [&record](engine::FieldVisitor& v) { record.VisitFields(v); });
  }
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Folder folder;
  if (size == 0) return 0;
  const std::filesystem::path file = folder.Fresh();
  fuzz::Bytes in(data + 1, size - 1);
  if (data[0] == 'f') {
    std::string_view bytes = in.Take(size - 1);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  } else {
    fuzz::WriteRows(file, in);
  }
  corvane::Preferences::Install(std::make_unique<engine::PreferenceStore>(file));
  fuzz::ReadEverything();
  // The first change of progress after start-up, saved at once.
  corvane::PrefsCodec::SetInt("Level", corvane::PrefsCodec::GetInt("Level", 0) + 1);
  corvane::Preferences::Store().Save();
  corvane::Preferences::Install(nullptr);
  return 0;
}
