// The schema steps. Each step is constant SQL that ends by setting the version it brings the file
// to; a new step is added at the end and an old one is never changed.
#include "local_data/local_data_schema.hpp"

#include <array>

namespace rackward {
namespace {

struct SchemaStep {
  std::int64_t version;
  const char* sql;
};

// Scans keep the model's record as JSON text, with the few values that ordering, lookup and the
// command-line listing need beside it, and the record's length, so that a reader of the whole history
// can make room for it at once. A note entry is either a text, kept byte for byte (a sealed
// note, or a plain-text note of an earlier version), or any other JSON value (an unsealed note
// object of an earlier version). Deleted notes keep their time.
constexpr std::array<SchemaStep, 1> schema_steps{{
    {1, R"sql(
CREATE TABLE scans (
  id TEXT NOT NULL UNIQUE,
  position INTEGER NOT NULL,
  scanned_at TEXT NOT NULL,
  machine_name TEXT NOT NULL,
  platform TEXT NOT NULL,
  machine_id TEXT NOT NULL,
  plugin_count INTEGER NOT NULL,
  record TEXT NOT NULL CHECK (json_valid(record)),
  record_bytes INTEGER NOT NULL
);
CREATE INDEX scans_in_history_order ON scans (position);
CREATE TABLE notes (
  note_key TEXT PRIMARY KEY NOT NULL,
  text_value TEXT,
  json_value TEXT CHECK (json_value IS NULL OR json_valid(json_value)),
  CHECK ((text_value IS NULL) <> (json_value IS NULL))
);
CREATE TABLE note_times (
  note_key TEXT PRIMARY KEY NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE stored_values (
  key TEXT PRIMARY KEY NOT NULL,
  value TEXT NOT NULL
);
CREATE TABLE rebuild_plans (
  cache_key TEXT PRIMARY KEY NOT NULL,
  plan TEXT NOT NULL CHECK (json_valid(plan)),
  cached_at TEXT NOT NULL
);
CREATE TABLE local_data_marks (
  name TEXT PRIMARY KEY NOT NULL,
  marked_at TEXT NOT NULL
);
PRAGMA user_version = 1;
)sql"},
}};

constexpr const char* count_own_tables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
    "('scans', 'notes', 'note_times', 'stored_values', 'rebuild_plans', 'local_data_marks')";
constexpr std::int64_t own_table_count = 6;

SchemaRefusal refusal_from(const SqliteFailure& failure) {
  return {failure.is_damage() ? SchemaRefusal::Kind::damaged : SchemaRefusal::Kind::failed, failure.description};
}

// The version in the file, read with a statement so that a damaged header shows as damage.
std::optional<SchemaRefusal> read_version(SqliteConnection& connection, std::int64_t& version) {
  auto statement = connection.prepare("PRAGMA user_version");
  if (statement.step() != SqliteStatement::Step::row) {
    return refusal_from(statement.failure().value_or(SqliteFailure{0, "the version could not be read"}));
  }
  version = statement.integer(0);
  return std::nullopt;
}

std::optional<SchemaRefusal> count_tables(SqliteConnection& connection, const char* sql, std::int64_t& count) {
  auto statement = connection.prepare(sql);
  if (statement.step() != SqliteStatement::Step::row) {
    return refusal_from(statement.failure().value_or(SqliteFailure{0, "the tables could not be listed"}));
  }
  count = statement.integer(0);
  return std::nullopt;
}

// A file of this version whose tables are all there.
std::optional<SchemaRefusal> check_current(SqliteConnection& connection) {
  std::int64_t tables = 0;
  if (auto refusal = count_tables(connection, count_own_tables, tables)) return refusal;
  if (tables != own_table_count) return SchemaRefusal{SchemaRefusal::Kind::damaged, "some of its tables are missing"};
  return std::nullopt;
}

std::optional<SchemaRefusal> check_version(std::int64_t version) {
  if (version > local_data_schema_version) {
    return SchemaRefusal{SchemaRefusal::Kind::newer, "", version};
  }
  return std::nullopt;
}

// The version and the number of objects, read in one statement and so from one state of the file:
// read apart, another process that creates the tables in between makes a new file look foreign.
std::optional<SchemaRefusal> read_version_and_objects(SqliteConnection& connection, std::int64_t& version,
                                                      std::int64_t& objects) {
  auto statement =
      connection.prepare("SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM sqlite_master)");
  if (statement.step() != SqliteStatement::Step::row) {
    return refusal_from(statement.failure().value_or(SqliteFailure{0, "the version could not be read"}));
  }
  version = statement.integer(0);
  objects = statement.integer(1);
  return std::nullopt;
}

// Version 0 with anything in it is another program's database.
std::optional<SchemaRefusal> check_version_and_owner(SqliteConnection& connection, std::int64_t& version) {
  std::int64_t objects = 0;
  if (auto refusal = read_version_and_objects(connection, version, objects)) return refusal;
  if (auto refusal = check_version(version)) return refusal;
  if (version == local_data_schema_version) return check_current(connection);
  if (version == 0 && objects != 0) return SchemaRefusal{SchemaRefusal::Kind::foreign, ""};
  return std::nullopt;
}

}  // namespace

std::optional<SchemaRefusal> check_local_data_schema(SqliteConnection& connection) {
  std::int64_t version = 0;
  return check_version_and_owner(connection, version);
}

std::optional<SchemaRefusal> update_local_data_schema(SqliteConnection& connection) {
  std::int64_t version = 0;
  if (auto refusal = read_version(connection, version)) return refusal;
  if (version == local_data_schema_version) return std::nullopt;

  SqliteTransaction transaction(connection);
  if (transaction.begin_failure()) return refusal_from(*transaction.begin_failure());
  // Another process may have brought the file up to date while this one waited for the lock.
  if (auto refusal = check_version_and_owner(connection, version)) return refusal;
  for (const auto& step : schema_steps) {
    if (step.version <= version) continue;
    if (auto failure = connection.execute(step.sql)) return refusal_from(*failure);
  }
  if (auto failure = transaction.commit()) return refusal_from(*failure);
  return check_current(connection);
}

}  // namespace rackward
