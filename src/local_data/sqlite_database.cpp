// The SQLite connection, statements and transactions.
#include "local_data/sqlite_database.hpp"

#include <sqlite3.h>

#include <utility>

namespace rackward {

bool SqliteFailure::is_damage() const {
  // Extended codes keep the primary code in their low byte, so SQLITE_CORRUPT_VTAB (267) masks to
  // SQLITE_CORRUPT (11).
  const auto primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The moved-from statement keeps a null handle, which its destructor's sqlite3_finalize passes
// over.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      failure_(std::move(other.failure_)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    // The statement this one held is finalised before the other's is taken, so it neither leaks
    // nor is finalised twice.
    sqlite3_finalize(statement_);
    connection_ = std::exchange(other.connection_, nullptr);
    statement_ = std::exchange(other.statement_, nullptr);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

void SqliteStatement::note_failure(int code, bool described_by_connection) {
  // Only the first failure is kept, so failure() names the cause rather than its echoes; a bind
  // failure takes the code's generic text, and a step or prepare failure takes the connection's
  // message.
  if (failure_) return;
  failure_ = SqliteFailure{code, described_by_connection ? sqlite3_errmsg(connection_) : sqlite3_errstr(code)};
}

SqliteStatement& SqliteStatement::bind(int parameter, std::string_view text) {
  // A statement whose prepare failed ignores binds; its failure is already noted and comes out at
  // the first step.
  if (statement_ == nullptr) return *this;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
  const auto code = sqlite3_bind_text64(statement_, parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) note_failure(code, false);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int parameter, std::int64_t number) {
  if (statement_ == nullptr) return *this;
  const auto code = sqlite3_bind_int64(statement_, parameter, number);
  if (code != SQLITE_OK) note_failure(code, false);
  return *this;
}

SqliteStatement& SqliteStatement::bind_null(int parameter) {
  if (statement_ == nullptr) return *this;
  const auto code = sqlite3_bind_null(statement_, parameter);
  if (code != SQLITE_OK) note_failure(code, false);
  return *this;
}

SqliteStatement::Step SqliteStatement::step() {
  // Once a failure is noted, step answers failed without calling SQLite, so a failed bind surfaces
  // here.
  if (failure_ || statement_ == nullptr) return Step::failed;
  const auto code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return Step::row;
  if (code == SQLITE_DONE) return Step::done;
  note_failure(code, true);
  return Step::failed;
}

// Rows are stepped over and dropped until done, which suits statements that answer none.
SqliteStatus SqliteStatement::run() {
  for (;;) {
    const auto result = step();
    if (result == Step::done) return std::nullopt;
    if (result == Step::failed) return failure_;
  }
}

void SqliteStatement::reset() {
  if (statement_ == nullptr) return;
  sqlite3_reset(statement_);
  // Parameters left unbound after this read as NULL.
  sqlite3_clear_bindings(statement_);
}

std::string_view SqliteStatement::text(int column) const {
  // A NULL column reads as empty; the view points into SQLite's buffer and lasts only until the
  // next step, reset or finalise.
  const auto* bytes = sqlite3_column_text(statement_, column);
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

bool SqliteStatement::is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

Outcome<SqliteConnection> SqliteConnection::open(const std::filesystem::path& file, SqliteOpening opening) {
  sqlite3* handle = nullptr;
  // A read-only opening never creates the file; NOFOLLOW refuses a path that is a symbolic link,
  // and EXRESCODE gives extended codes, which is_damage masks.
  const int flags =
      (opening == SqliteOpening::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
      SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE;
  const auto code = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails; its message is taken before it is
    // closed.
    std::string description = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    sqlite3_close_v2(handle);
    return Outcome<SqliteConnection>::failure(std::move(description));
  }
  return SqliteConnection(handle);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(connection_);
    connection_ = std::exchange(other.connection_, nullptr);
  }
  return *this;
}

SqliteConnection::~SqliteConnection() {
  // close_v2 waits for no statement: any still held are finalised by their owners later.
  sqlite3_close_v2(connection_);
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  // A failed prepare still yields a statement, carrying the failure for step to report.
  const auto code = sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  SqliteStatement prepared(connection_, statement);
  if (code != SQLITE_OK) prepared.note_failure(code, true);
  return prepared;
}

SqliteStatus SqliteConnection::execute(const char* sql) {
  const auto code = sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) return std::nullopt;
  return last_failure(code);
}

Outcome<std::int64_t> SqliteConnection::query_integer(std::string_view sql) {
  auto statement = prepare(sql);
  // No row is told apart from a failure by its text.
  if (statement.step() != SqliteStatement::Step::row) {
    return Outcome<std::int64_t>::failure(statement.failure() ? statement.failure()->description
                                                              : "the query answered no row");
  }
  return statement.integer(0);
}

Outcome<std::string> SqliteConnection::query_text(std::string_view sql) {
  auto statement = prepare(sql);
  if (statement.step() != SqliteStatement::Step::row) {
    return Outcome<std::string>::failure(statement.failure() ? statement.failure()->description
                                                             : "the query answered no row");
  }
  return std::string(statement.text(0));
}

void SqliteConnection::set_busy_timeout(int milliseconds) {
  sqlite3_busy_timeout(connection_, milliseconds);
}

bool SqliteConnection::is_read_only() const {
  return sqlite3_db_readonly(connection_, "main") == 1;
}

std::int64_t SqliteConnection::changes() const {
  return sqlite3_changes64(connection_);
}

SqliteFailure SqliteConnection::last_failure(int code) const {
  // The connection's extended code is preferred, with the given code used when SQLite reports
  // none.
  const auto extended = sqlite3_extended_errcode(connection_);
  return SqliteFailure{extended != SQLITE_OK ? extended : code, sqlite3_errmsg(connection_)};
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock at once, so a busy database shows at begin rather than midway
  // through the writes.
  begin_failure_ = connection_.execute("BEGIN IMMEDIATE");
  open_ = !begin_failure_;
}

SqliteTransaction::~SqliteTransaction() {
  // Only a transaction not committed is rolled back, which makes any early return in the caller
  // undo its writes.
  if (open_) connection_.execute("ROLLBACK");
}

SqliteStatus SqliteTransaction::commit() {
  // Committing without an open transaction reports why the begin failed, or misuse when it did not
  // fail.
  if (!open_) return begin_failure_ ? begin_failure_ : SqliteFailure{SQLITE_MISUSE, "no transaction is open"};
  auto failure = connection_.execute("COMMIT");
  // A failed COMMIT leaves the transaction open; the destructor rolls it back.
  if (!failure) open_ = false;
  return failure;
}

}  // namespace rackward
