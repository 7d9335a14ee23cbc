/*
 * Binds values to a prepared statement, steps it and copies text out of the current row. A
 * statement that is run again goes through Reset before its next bindings.
 */
#include "engine/platform/sqlite_statement.hpp"

namespace engine {

int SqliteStatement::Bind(int index, std::int64_t value) { return sqlite3_bind_int64(stmt_.get(), index, value); }

int SqliteStatement::Bind(int index, double value) { return sqlite3_bind_double(stmt_.get(), index, value); }

int SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT: SQLite copies, so the caller's buffer may go away before Step().
  return sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int SqliteStatement::BindNull(int index) { return sqlite3_bind_null(stmt_.get(), index); }

int SqliteStatement::Step() { return sqlite3_step(stmt_.get()); }

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_.get());
  // sqlite3_reset keeps the bound values; after this, a parameter that is not bound again reads as
  // NULL.
  sqlite3_clear_bindings(stmt_.get());
}

std::string SqliteStatement::ColumnText(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_.get(), column);
  // Asked after the text call, which may convert the value and so change its byte count.
  int n = sqlite3_column_bytes(stmt_.get(), column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace engine
