// The local database's tables, their version (PRAGMA user_version) and the steps that bring a file
// of an earlier version up to date.
#pragma once

#include <cstdint>
#include <string>

#include "local_data/sqlite_database.hpp"

namespace rackward {

// The version this build writes; a file of a later version is left alone.
inline constexpr std::int64_t local_data_schema_version = 1;

// Why a file cannot be used as it is.
struct SchemaRefusal {
  enum class Kind {
    newer,    // written by a later version of the application
    foreign,  // a database, but not ours
    damaged,  // ours, but its tables are not all there, or SQLite finds it damaged
    failed,   // the file could not be read or written at this moment (busy, unwritable, full)
  };
  Kind kind;
  std::string detail;
  std::int64_t version = 0;  // for newer: the file's version
};

// Reads, without writing anything, whether the file can be used: of this version or an earlier
// one (an empty file counts as version 0), ours, and with its tables there. nullopt when it can.
std::optional<SchemaRefusal> check_local_data_schema(SqliteConnection& connection);

// Brings the file's tables up to this build's version inside one transaction, so that two
// processes opening a new file at once create the tables once. nullopt when the file is ready.
std::optional<SchemaRefusal> update_local_data_schema(SqliteConnection& connection);

}  // namespace rackward
