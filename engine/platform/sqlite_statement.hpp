#pragma once
// Move-only owner of one prepared statement. Values go in through bound parameters only: never build
// SQL text out of keys or values.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}

  bool IsValid() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_.get(); }

  // Parameters are numbered from 1, as in "?1". Each returns the SQLite result code.
  int Bind(int index, std::int64_t value);
  int Bind(int index, double value);
  int Bind(int index, std::string_view text);
  int BindNull(int index);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Ready for new bindings and another Step().
  void Reset();

  int ColumnType(int column) const { return sqlite3_column_type(stmt_.get(), column); }
  std::int64_t ColumnInt(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
  double ColumnDouble(int column) const { return sqlite3_column_double(stmt_.get(), column); }
  std::string ColumnText(int column) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

}  // namespace engine
