#pragma once
// The persistent key-value preference store: 32-bit integers, floats and text by key.
//
// Reads and writes touch an in-memory map only. Save() writes every key changed since the last save
// (and the deletions) to an SQLite file in ONE transaction; with nothing changed it does not touch the
// file at all, so calling it every frame costs a flag test.
//
// Durability: WAL journal with synchronous=NORMAL. A completed Save() survives the process being
// killed at any point (the commit is in the WAL, in the OS cache, before Save() returns) and the file
// is never torn by a power cut; a power cut may drop the last few saves. FULL would add an fsync per
// save (milliseconds on a phone's flash) to guard only the power-cut case, for progress that the next
// round rewrites anyway.
//
// A file that cannot be opened, is not a database or fails its integrity check is moved aside (kept
// beside the original with a timestamp in its name), a warning is logged, and the store starts empty.
// A sound file that cannot be written (a read-only file or folder, a full disk) is read and left as it
// is: the store starts with its values, one error line says that this run keeps nothing, and Save()
// fails without writing.
// Keys and values reach SQL only through bound parameters.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/sqlite_database.hpp"
#include "engine/platform/sqlite_statement.hpp"

namespace engine {

enum class PreferenceType : std::uint8_t { Int = 0, Float = 1, Text = 2 };
std::string_view PreferenceTypeName(PreferenceType type);

class PreferenceStore {
 public:
  // Memory only: Save() keeps nothing (tests, or when no data directory can be had).
  PreferenceStore();
  // Backed by the SQLite file at `file` (its directory is created if needed). Never throws: a broken
  // file is moved aside as described above.
  explicit PreferenceStore(const std::filesystem::path& file);
  // Saves what is unsaved (a failure is logged).
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // File name used inside a data directory.
  static constexpr std::string_view kFileName = "preferences.sqlite";
  // The data directory: `dataDirFlag` when given (the app's --data-dir), else SDL's per-user
  // preference path for org/app. Empty when neither is available.
  static std::filesystem::path DataDirectory(const std::string& dataDirFlag, const char* org, const char* app);

  bool HasKey(std::string_view key) const;
  // The type the key holds, or nullopt when absent.
  std::optional<PreferenceType> TypeOf(std::string_view key) const;

  // nullopt when the key is absent or holds another type (see TypeOf); the value is left untouched.
  std::optional<std::int32_t> GetInt(std::string_view key) const;
  std::optional<float> GetFloat(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;

  // Writing a key replaces its value and its type. Writing the value it already holds changes nothing.
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the changes since the last successful save in one transaction. True when they are on disk
  // (or there was nothing to write, or the store was made memory only); false, at every call, when the
  // store has no file because its file could not be had or written (reported when it opened), or, with
  // an error line and the changes kept for the next attempt, when the write failed. Repeated failures log
  // only the first error, and the save that finally succeeds says so.
  bool Save();
  bool HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }

  std::size_t KeyCount() const { return values_.size(); }
  // Every key held, in ascending order.
  std::vector<std::string> Keys() const;
  bool IsPersistent() const { return db_.IsOpen(); }
  const std::filesystem::path& file() const { return file_; }
  // Transactions committed by Save() since construction (a save with nothing to write commits none).
  int committedSaves() const { return committedSaves_; }
  // Where a broken file was moved to at start-up, empty when none was.
  const std::filesystem::path& movedAsideTo() const { return movedAside_; }
  // The values were read from a file that this run cannot write: nothing is kept.
  bool IsReadOnly() const { return readOnly_; }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;

  enum class OpenResult {
    Loaded,
    Broken,       // the file's contents are unusable: it is moved aside
    Unavailable,  // the file may be sound but cannot be had now (locked, I/O error, disk full, no rights)
  };
  // Opens file_, checks it and loads it; with `reason` when it does not load, and `heldByAnother` when
  // another connection's lock is what stopped it.
  OpenResult OpenAndLoad(std::string& reason, bool& heldByAnother);
  bool Load(std::string& reason);
  // Reads file_ through a read-only connection (closed again before returning): Loaded, Broken when the
  // contents are unusable, Unavailable when the file cannot be read now either.
  OpenResult LoadReadOnly(bool heldByAnother, std::string& reason);
  void MoveAside(const std::string& reason);
  void Set(std::string_view key, Value value);
  bool WriteChanges(std::string& error);

  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
  bool readOnly_ = false;
  int committedSaves_ = 0;
  int failedSaves_ = 0;

  // Statements are declared after the database so that they are finalised before it closes.
  SqliteDatabase db_;
  SqliteStatement upsert_;
  SqliteStatement delete_;
};

}  // namespace engine
