#pragma once
// Move-only owner of one sqlite3 connection. Statements prepared on it must be destroyed first
// (declare them after the database, so they go in reverse order).

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SqliteStatement;

class SqliteDatabase {
 public:
  SqliteDatabase() = default;
  // Opens (creating if needed) a database file. On failure the object is closed and `error` says why.
  static SqliteDatabase Open(const std::string& path, std::string& error);
  // Opens an existing database file for reading only. `immutable`: the file is taken to change under no
  // one, so no lock and no shared-memory index are needed (the way to read a WAL database in a folder
  // where that index cannot be made); a WAL file beside it is then ignored.
  static SqliteDatabase OpenReadOnly(const std::string& path, bool immutable, std::string& error);
  // True when the connection cannot write the main database (a read-only file, opened read-only).
  bool IsReadOnly() const;

  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* get() const { return db_.get(); }
  void Close() { db_.reset(); }

  // Runs SQL without parameters (schema, pragmas, transaction control). False with `error` set on failure.
  bool Exec(std::string_view sql, std::string& error);
  // Prepares one statement; a closed statement with `error` set on failure.
  SqliteStatement Prepare(std::string_view sql, std::string& error) const;
  // The text of the first row of a single-column query ("wal", "ok"), empty with `error` set on failure.
  std::string QueryText(std::string_view sql, std::string& error) const;
  std::string LastError() const;
  // The primary result code of the last failed call (SQLITE_BUSY, SQLITE_NOTADB, ...); SQLITE_MISUSE
  // when closed.
  int LastErrorCode() const;
  // How long a call waits for another connection's lock before failing with SQLITE_BUSY; 0: not at all.
  void SetBusyTimeout(int milliseconds);

 private:
  // sqlite3_open_v2 of `name` (a path, or a URI with SQLITE_OPEN_URI) with `flags`.
  static SqliteDatabase OpenWith(const std::string& name, int flags, std::string& error);

  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace engine
