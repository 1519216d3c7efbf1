// A thin hold on SQLite: a connection, its prepared statements and transactions, each released by
// its owner, with failures kept as values that carry the library's own description.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace rackward {

// A failure that SQLite reported: its result code and its own description.
struct SqliteFailure {
  int code = 0;
  std::string description;

  // Whether the file itself is damaged (or is no database at all), as opposed to a busy, full or
  // unwritable one: only damage may lead to keeping the file aside.
  [[nodiscard]] bool is_damage() const;
};

// nullopt when the step went through.
using SqliteStatus = std::optional<SqliteFailure>;

enum class SqliteOpening { read_write_create, read_only };

class SqliteStatement {
 public:
  enum class Step { row, done, failed };

  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Parameters count from 1; SQLite keeps its own copy of a bound text.
  SqliteStatement& bind(int parameter, std::string_view text);
  SqliteStatement& bind(int parameter, std::int64_t number);
  SqliteStatement& bind_null(int parameter);

  Step step();
  // Steps through to the end; for statements that answer no rows.
  SqliteStatus run();
  // Makes the statement ready to run again with new parameters.
  void reset();

  // Columns count from 0; a text stays valid until the next step.
  [[nodiscard]] std::string_view text(int column) const;
  [[nodiscard]] std::int64_t integer(int column) const;
  [[nodiscard]] bool is_null(int column) const;

  // What went wrong in the first failed bind or step.
  [[nodiscard]] const SqliteStatus& failure() const { return failure_; }

 private:
  friend class SqliteConnection;
  SqliteStatement(sqlite3* connection, sqlite3_stmt* statement) : connection_(connection), statement_(statement) {}
  void note_failure(int code, bool described_by_connection);

  sqlite3* connection_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  SqliteStatus failure_;
};

class SqliteConnection {
 public:
  static Outcome<SqliteConnection> open(const std::filesystem::path& file, SqliteOpening opening);

  SqliteConnection(SqliteConnection&& other) noexcept;
  SqliteConnection& operator=(SqliteConnection&& other) noexcept;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection();

  // One statement of constant text. A statement that cannot be prepared answers as failed at its
  // first step.
  SqliteStatement prepare(std::string_view sql);
  // Constant SQL that may hold several statements and answers no rows (the schema, pragmas).
  SqliteStatus execute(const char* sql);
  // A one-row, one-column query, such as a pragma that answers a value.
  Outcome<std::int64_t> query_integer(std::string_view sql);
  Outcome<std::string> query_text(std::string_view sql);

  void set_busy_timeout(int milliseconds);
  // Whether the file was opened read-only although writing was asked for.
  [[nodiscard]] bool is_read_only() const;
  // Rows changed by the last statement.
  [[nodiscard]] std::int64_t changes() const;
  [[nodiscard]] SqliteFailure last_failure(int code) const;

 private:
  explicit SqliteConnection(sqlite3* connection) : connection_(connection) {}
  sqlite3* connection_ = nullptr;
};

// BEGIN IMMEDIATE on construction, so that a writer waits for another one at the start rather than
// failing half way; rolls back on destruction unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteConnection& connection);
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();

  // Whether the transaction could begin; the reason otherwise.
  [[nodiscard]] const SqliteStatus& begin_failure() const { return begin_failure_; }
  SqliteStatus commit();

 private:
  SqliteConnection& connection_;
  SqliteStatus begin_failure_;
  bool open_ = false;
};

}  // namespace rackward
