/*
 * Opens SQLite connections, runs SQL on them and reports failures as text through an `error`
 * argument. Both ways of opening end in one routine that gives back a closed object on failure,
 * and QueryText builds on Prepare to fetch one value. On a closed object, calls fail or do nothing
 * instead of passing SQLite a null handle.
 */
#include "engine/platform/sqlite_database.hpp"

#include "engine/platform/sqlite_statement.hpp"

namespace engine {

namespace {

// A path as the path part of an SQLite file: URI, so that '?', '#' and '%' in it stay part of the name.
std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  // Unsigned, so that bytes above 0x7F still give kHex indexes from 0 to 15. For example, "a b?"
  // becomes "file:a%20b%3F".
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri;
}

}  // namespace

SqliteDatabase SqliteDatabase::OpenWith(const std::string& name, int flags, std::string& error) {
  SqliteDatabase out;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  // sqlite3_open_v2 hands out a handle even on failure; it must be closed either way.
  out.db_.reset(raw);
  if (rc != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before the handle is closed; without
    // a handle only the generic text for the code is left.
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    out.db_.reset();
    return out;
  }
  sqlite3_extended_result_codes(raw, 1);
  return out;
}

SqliteDatabase SqliteDatabase::Open(const std::string& path, std::string& error) {
  return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
}

SqliteDatabase SqliteDatabase::OpenReadOnly(const std::string& path, bool immutable, std::string& error) {
  if (!immutable) return OpenWith(path, SQLITE_OPEN_READONLY, error);
  return OpenWith(FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, error);
}

bool SqliteDatabase::IsReadOnly() const {
  return db_ && sqlite3_db_readonly(db_.get(), "main") == 1;
}

bool SqliteDatabase::Exec(std::string_view sql, std::string& error) {
  if (!db_) {
    error = "database is not open";
    return false;
  }
  // sqlite3_exec needs a null-terminated string, which a string_view does not promise.
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return false;
  }
  return true;
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql, std::string& error) const {
  if (!db_) {
    error = "database is not open";
    return {};
  }
  sqlite3_stmt* raw = nullptr;
  // The length is passed, so `sql` need not be null-terminated. Only its first statement is
  // compiled; the null last argument drops the position of the rest.
  int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_.get());
    return {};
  }
  return stmt;
}

std::string SqliteDatabase::QueryText(std::string_view sql, std::string& error) const {
  SqliteStatement stmt = Prepare(sql, error);
  if (!stmt.IsValid()) return {};
  int rc = stmt.Step();
  if (rc == SQLITE_ROW) return stmt.ColumnText(0);
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_.get());
  else error = "no result";
  return {};
}

// Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT (517) becomes 5,
// SQLITE_BUSY.
int SqliteDatabase::LastErrorCode() const { return db_ ? sqlite3_errcode(db_.get()) & 0xff : SQLITE_MISUSE; }

void SqliteDatabase::SetBusyTimeout(int milliseconds) {
  if (db_) sqlite3_busy_timeout(db_.get(), milliseconds);
}

std::string SqliteDatabase::LastError() const { return db_ ? sqlite3_errmsg(db_.get()) : "database is not open"; }

}  // namespace engine
