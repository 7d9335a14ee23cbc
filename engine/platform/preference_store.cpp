#include "engine/platform/preference_store.hpp"

#include <SDL.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr std::string_view kTag = "[PreferenceStore]: ";

// The value column has no declared type, so SQLite keeps each value in the storage class it was bound
// with; the type column says what the game wrote (NaN binds as NULL, so a Float row may hold NULL).
constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS preferences("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
constexpr std::string_view kUpsert =
    "INSERT INTO preferences(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value;";
constexpr std::string_view kDelete = "DELETE FROM preferences WHERE key = ?1;";

bool SameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  // Floats compare by bits: NaN equals itself, and 0.0 differs from -0.0, as the file would store them.
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// Only what the file holds makes it broken; the other failures come from its surroundings.
bool FromSurroundings(int code) {
  switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

std::string Timestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

std::string_view PreferenceTypeName(PreferenceType type) {
  switch (type) {
    case PreferenceType::Int: return "integer";
    case PreferenceType::Float: return "float";
    case PreferenceType::Text: return "text";
  }
  return "unknown";
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(const std::filesystem::path& file) : file_(file) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) {
    Log::Error(std::string(kTag) + "cannot create the data directory " + file_.parent_path().string() + ": " +
               ec.message() + "; preferences will not be kept");
    return;
  }
  std::string reason;
  bool heldByAnother = false;
  OpenResult result = OpenAndLoad(reason, heldByAnother);
  if (result == OpenResult::Loaded) return;
  if (result == OpenResult::Unavailable) {
    // The progress in it is not given up for a passing condition: the file stays as it is, and this
    // run keeps nothing (Save() fails) rather than write a fresh store over it. What can be read is
    // played with.
    std::string readReason;
    result = LoadReadOnly(heldByAnother, readReason);
    if (result == OpenResult::Broken) reason = readReason;
    if (result == OpenResult::Loaded) {
      readOnly_ = true;
      Log::Error(std::string(kTag) + "store file " + file_.string() + " cannot be written (" + reason +
                 "); its values are read, and this run keeps nothing");
      return;
    }
  }
  if (result == OpenResult::Unavailable) {
    Log::Error(std::string(kTag) + "store file " + file_.string() + " cannot be used now (" + reason +
               "); it is left as it is, and this run's preferences will not be kept");
    return;
  }
  MoveAside(reason);
  reason.clear();
  if (OpenAndLoad(reason, heldByAnother) != OpenResult::Loaded) {
    Log::Error(std::string(kTag) + "cannot create " + file_.string() + ": " + reason +
               "; preferences will not be kept");
    upsert_ = {};
    delete_ = {};
    db_.Close();
  }
}

PreferenceStore::~PreferenceStore() {
  if (HasUnsavedChanges()) Save();
}

std::filesystem::path PreferenceStore::DataDirectory(const std::string& dataDirFlag, const char* org,
                                                     const char* app) {
  if (!dataDirFlag.empty()) return dataDirFlag;
  // SDL_GetPrefPath needs no initialised subsystem; it creates the directory.
  char* pref = SDL_GetPrefPath(org, app);
  if (!pref) {
    Log::Error(std::string(kTag) + "no per-user data directory: " + SDL_GetError());
    return {};
  }
  std::filesystem::path out(pref);
  SDL_free(pref);
  return out;
}

PreferenceStore::OpenResult PreferenceStore::OpenAndLoad(std::string& reason, bool& heldByAnother) {
  heldByAnother = false;
  upsert_ = {};
  delete_ = {};
  db_ = SqliteDatabase::Open(file_.string(), reason);
  if (!db_.IsOpen()) {
    // Opening reads nothing yet: it fails for the path (no rights, a directory in the way), not for
    // the contents. A directory is moved aside like a broken file; anything else is left alone.
    std::error_code ec;
    return std::filesystem::is_directory(file_, ec) ? OpenResult::Broken : OpenResult::Unavailable;
  }
  // Another process of the game may hold the file for a moment; saves later never wait.
  db_.SetBusyTimeout(200);
  auto close = [&] {
    upsert_ = {};
    delete_ = {};
    db_.Close();
  };
  auto fail = [&] {
    const int code = db_.LastErrorCode();
    heldByAnother = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    close();
    return FromSurroundings(code) ? OpenResult::Unavailable : OpenResult::Broken;
  };
  // SQLite opens a file it may not write read-only, without a word: read it through the read-only path
  // (before this connection makes a journal beside it).
  if (db_.IsReadOnly()) {
    reason = "the file is read-only";
    close();
    return OpenResult::Unavailable;
  }
  // A file that is not a database fails here, at its first read.
  std::string mode = db_.QueryText("PRAGMA journal_mode=WAL;", reason);
  if (mode.empty()) return fail();
  if (mode != "wal") {
    // A read-only file or file system keeps its journal: nothing wrong with the contents.
    reason = "journal mode stays '" + mode + "' instead of wal";
    close();
    return OpenResult::Unavailable;
  }
  if (!db_.Exec("PRAGMA synchronous=NORMAL;", reason)) return fail();
  std::string check = db_.QueryText("PRAGMA integrity_check;", reason);
  if (check.empty()) return fail();
  if (check != "ok") {
    reason = "integrity check: " + check;
    close();
    return OpenResult::Broken;
  }
  if (!db_.Exec(kSchema, reason)) return fail();
  upsert_ = db_.Prepare(kUpsert, reason);
  if (!upsert_.IsValid()) return fail();
  delete_ = db_.Prepare(kDelete, reason);
  if (!delete_.IsValid()) return fail();
  if (!Load(reason)) return fail();
  // A writable file may still take no save: its WAL index or the folder may refuse writes. Another
  // writer holding it for a moment is no such refusal: saves retry.
  if (!db_.Exec("BEGIN IMMEDIATE; ROLLBACK;", reason)) {
    const int code = db_.LastErrorCode();
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED) return fail();
    reason.clear();
  }
  db_.SetBusyTimeout(0);
  return OpenResult::Loaded;
}

bool PreferenceStore::Load(std::string& reason) {
  SqliteStatement select = db_.Prepare("SELECT key, type, value FROM preferences;", reason);
  if (!select.IsValid()) return false;
  values_.clear();
  int rc;
  while ((rc = select.Step()) == SQLITE_ROW) {
    std::string key = select.ColumnText(0);
    std::int64_t type = select.ColumnInt(1);
    int storage = select.ColumnType(2);
    bool ok = false;
    if (type == static_cast<int>(PreferenceType::Int) && storage == SQLITE_INTEGER) {
      std::int64_t v = select.ColumnInt(2);
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        values_[key] = static_cast<std::int32_t>(v);
        ok = true;
      }
    } else if (type == static_cast<int>(PreferenceType::Float) &&
               (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      values_[key] = static_cast<float>(select.ColumnDouble(2));
      ok = true;
    } else if (type == static_cast<int>(PreferenceType::Float) && storage == SQLITE_NULL) {
      values_[key] = std::numeric_limits<float>::quiet_NaN();
      ok = true;
    } else if (type == static_cast<int>(PreferenceType::Text) && storage == SQLITE_TEXT) {
      values_[key] = select.ColumnText(2);
      ok = true;
    }
    // Left in the file untouched: a later write of the key replaces it.
    if (!ok) Log::Warning(std::string(kTag) + "skipped key \"" + key + "\" in " + file_.string() + ": unreadable value");
  }
  if (rc != SQLITE_DONE) {
    reason = db_.LastError();
    values_.clear();
    return false;
  }
  return true;
}

PreferenceStore::OpenResult PreferenceStore::LoadReadOnly(bool heldByAnother, std::string& reason) {
  std::error_code ec;
  std::filesystem::path wal = file_;
  wal += "-wal";
  const bool walHoldsChanges = std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) != 0;
  // Read as unchanging, a file needs no lock, no WAL index and no journal, so the folder is left as it
  // was even where it could take them. That is right only while no one writes the file and no WAL holds
  // changes it would miss; otherwise an ordinary read-only connection (which needs the index).
  const bool immutable = !heldByAnother && !walHoldsChanges;
  db_ = SqliteDatabase::OpenReadOnly(file_.string(), immutable, reason);
  OpenResult result = OpenResult::Unavailable;
  if (db_.IsOpen()) {
    db_.SetBusyTimeout(200);
    const std::string check = db_.QueryText("PRAGMA quick_check;", reason);
    if (!check.empty() && check != "ok") {
      reason = "integrity check: " + check;
      result = OpenResult::Broken;
    } else if (!check.empty() && Load(reason)) {
      result = OpenResult::Loaded;
    } else if (!FromSurroundings(db_.LastErrorCode())) {
      result = OpenResult::Broken;
    }
  }
  db_.Close();
  if (result != OpenResult::Loaded) values_.clear();
  return result;
}

void PreferenceStore::MoveAside(const std::string& reason) {
  std::filesystem::path aside = file_;
  aside += ".broken-" + Timestamp();
  // Two failures in the same second must not overwrite the first kept copy.
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = file_;
    aside += ".broken-" + Timestamp() + "-" + std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    Log::Warning(std::string(kTag) + "store file " + file_.string() + " is unusable (" + reason +
                 ") and could not be moved aside: " + ec.message() + "; starting with an empty store");
    return;
  }
  // The journal files belong to the broken file: keep the WAL beside it, drop the shared-memory index.
  auto sibling = [](std::filesystem::path p, const char* suffix) { return p += suffix; };
  std::filesystem::rename(sibling(file_, "-wal"), sibling(aside, "-wal"), ec);
  std::filesystem::remove(sibling(file_, "-shm"), ec);
  movedAside_ = aside;
  Log::Warning(std::string(kTag) + "store file " + file_.string() + " is unusable (" + reason + "); moved aside to " +
               aside.string() + ", starting with an empty store");
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::string> PreferenceStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

std::optional<PreferenceType> PreferenceStore::TypeOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return static_cast<PreferenceType>(it->second.index());
}

std::optional<std::int32_t> PreferenceStore::GetInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<float> PreferenceStore::GetFloat(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<float>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::string> PreferenceStore::GetString(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void PreferenceStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  dirty_.emplace(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_.emplace(key);
}

void PreferenceStore::DeleteAll() {
  // Clears the file too, including rows that could not be read at start-up.
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

bool PreferenceStore::Save() {
  if (!db_.IsOpen()) {
    // Memory only by choice: nothing to do. A file that could not be had was reported when the store
    // opened; every save still fails, so callers never take a value for kept.
    dirty_.clear();
    clearAll_ = false;
    return file_.empty();
  }
  if (!HasUnsavedChanges()) return true;
  std::string error;
  if (!WriteChanges(error)) {
    std::string ignored;
    db_.Exec("ROLLBACK;", ignored);
    // Saves may be retried every frame: the first failure of a run is logged, its repeats counted.
    if (failedSaves_++ == 0)
      Log::Error(std::string(kTag) + "saving to " + file_.string() + " failed: " + error +
                 "; the changes are kept for the next save");
    return false;
  }
  if (failedSaves_ > 0) {
    Log::Info(std::string(kTag) + "saved to " + file_.string() + " after " + std::to_string(failedSaves_) +
              " failed attempt(s)");
    failedSaves_ = 0;
  }
  dirty_.clear();
  clearAll_ = false;
  ++committedSaves_;
  return true;
}

bool PreferenceStore::WriteChanges(std::string& error) {
  if (!db_.Exec("BEGIN IMMEDIATE;", error)) return false;
  if (clearAll_ && !db_.Exec("DELETE FROM preferences;", error)) return false;
  for (const std::string& key : dirty_) {
    auto it = values_.find(key);
    SqliteStatement& stmt = it == values_.end() ? delete_ : upsert_;
    stmt.Reset();
    int rc = stmt.Bind(1, std::string_view(key));
    if (it != values_.end()) {
      const Value& v = it->second;
      if (rc == SQLITE_OK) rc = stmt.Bind(2, static_cast<std::int64_t>(v.index()));
      if (rc == SQLITE_OK) {
        if (const auto* i = std::get_if<std::int32_t>(&v)) rc = stmt.Bind(3, static_cast<std::int64_t>(*i));
        else if (const auto* f = std::get_if<float>(&v))
          rc = std::isnan(*f) ? stmt.BindNull(3) : stmt.Bind(3, static_cast<double>(*f));
        else rc = stmt.Bind(3, std::string_view(std::get<std::string>(v)));
      }
    }
    if (rc != SQLITE_OK) {
      error = "binding key \"" + key + "\": " + sqlite3_errstr(rc);
      return false;
    }
    rc = stmt.Step();
    stmt.Reset();
    if (rc != SQLITE_DONE) {
      error = db_.LastError();
      return false;
    }
  }
  return db_.Exec("COMMIT;", error);
}

}  // namespace engine
