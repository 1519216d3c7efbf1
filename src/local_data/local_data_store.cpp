// Opening the local database: the folder, the file, its journal, its version, and what becomes of
// a file that cannot be used.
#include "local_data/local_data_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "local_data/local_data_schema.hpp"
#include "local_data/utc_time.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;

// The write-ahead log is cut back to this size after it has been copied into the file.
constexpr const char* connection_settings = "PRAGMA synchronous = FULL; PRAGMA journal_size_limit = 16777216;";

// SQLite keeps the file's log and shared index beside it under these suffixes.
constexpr std::array<const char*, 2> companion_suffixes{"-wal", "-shm"};

bool exists_at(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The data folder holds keys as well as data: a folder made here is its owner's only.
std::optional<std::string> make_folder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return std::nullopt;
  if (exists_at(folder)) return folder.string() + " is not a folder";
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), error);
  if (!fs::create_directory(folder, error) && !fs::is_directory(folder)) {
    return "cannot create the folder " + folder.string() + ": " + (error ? error.message() : "unknown reason");
  }
  fs::permissions(folder, fs::perms::owner_all, error);
  return std::nullopt;
}

// A new file is its owner's only, like the folder; SQLite gives its log and index the same rights.
// O_EXCL, so that a file another process has just made is never truncated.
void make_private_file(const fs::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor >= 0) ::close(descriptor);
}

// A file that is not empty and does not start as every SQLite file does. SQLite itself would find
// that out too, but would first remove a log it finds beside such a file, which is kept aside with it.
bool lacks_database_header(const fs::path& file) {
  constexpr std::string_view header{"SQLite format 3\0", 16};
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  std::string start(header.size(), '\0');
  stream.read(start.data(), static_cast<std::streamsize>(start.size()));
  const auto length = static_cast<std::size_t>(stream.gcount());
  return length > 0 && (length < header.size() || start != header);
}

// The first row of a query whose answer is one text, keeping SQLite's failure for its code.
Outcome<std::string> first_text(SqliteConnection& connection, std::string_view sql, SqliteStatus& failure) {
  auto statement = connection.prepare(sql);
  if (statement.step() != SqliteStatement::Step::row) {
    failure = statement.failure().value_or(SqliteFailure{SQLITE_ERROR, "the query answered no row"});
    return Outcome<std::string>::failure(failure->description);
  }
  return std::string(statement.text(0));
}

}  // namespace

LocalDataStore::LocalDataStore(std::optional<std::filesystem::path> folder, LocalDataAccess access)
    : folder_(std::move(folder)), access_(access) {}

std::optional<std::filesystem::path> LocalDataStore::file() const {
  if (!folder_) return std::nullopt;
  return *folder_ / local_data_file_name;
}

Outcome<SqliteConnection*> LocalDataStore::connection() {
  // After damage the connection goes, here, where no statement or transaction of a command holds it.
  if (damage_seen_) connection_.reset();
  if (connection_) return has_tables_ ? &*connection_ : nullptr;
  return open();
}

std::string LocalDataStore::failure_text(std::string_view phrase, const SqliteFailure& failure) {
  const auto name = file().value_or(fs::path(local_data_file_name)).string();
  if (failure.is_damage()) {
    damage_seen_ = true;
    return std::string(phrase) + ": the local data file " + name + " is damaged (" + failure.description + ").";
  }
  if ((failure.code & 0xff) == SQLITE_BUSY) {
    return std::string(phrase) + ": another Rackward process kept the local data file " + name +
           " busy for too long; try again.";
  }
  return std::string(phrase) + ": " + failure.description + ".";
}

Outcome<SqliteConnection*> LocalDataStore::open() {
  using Opened = Outcome<SqliteConnection*>;
  if (!folder_) {
    return Opened::failure(
        "Could not open the local data: there is no folder for it, because the home folder is not known.");
  }
  const auto path = *file();
  if (access_ == LocalDataAccess::read_only) {
    if (!exists_at(path)) return nullptr;
  } else if (const auto reason = make_folder(*folder_)) {
    return Opened::failure("Could not open the local data: " + *reason + ".");
  } else if (!exists_at(path)) {
    make_private_file(path);
  }

  const bool check_whole_file = damage_seen_;
  auto failed = open_file(path, check_whole_file);
  if (!failed) {
    damage_seen_ = false;
    return has_tables_ ? &*connection_ : nullptr;
  }
  if (!failed->damage || access_ == LocalDataAccess::read_only) return Opened::failure(failed->text);

  fs::path aside;
  if (const auto reason = keep_aside(path, aside)) {
    return Opened::failure("The local data file " + path.string() + " is damaged (" + *failed->damage +
                           ") and could not be moved aside: " + *reason + ". It was left as it is.");
  }
  damage_seen_ = false;
  notice_ = "The local data file " + path.string() + " was damaged (" + *failed->damage + "); it was kept as " +
            aside.string() + ", and a new one was started.";
  make_private_file(path);
  if (auto again = open_file(path, false)) return Opened::failure(again->text);
  // Damage found while the window was open: the window holds data that the new file lacks, so the
  // command that meets it must say so rather than go on quietly.
  if (check_whole_file) return Opened::failure(notice_);
  return &*connection_;
}

std::optional<LocalDataStore::OpenFailure> LocalDataStore::open_file(const std::filesystem::path& path,
                                                                     bool check_whole_file) {
  const auto name = path.string();
  const auto could_not_open = [&name](const std::string& detail) {
    return OpenFailure{"Could not open the local data file " + name + ": " + detail + ".", std::nullopt};
  };
  const auto damaged = [&name](const std::string& detail) {
    return OpenFailure{"The local data file " + name + " is damaged (" + detail + ").", detail};
  };
  const auto refused = [&](const SchemaRefusal& refusal) {
    switch (refusal.kind) {
      case SchemaRefusal::Kind::newer:
        return OpenFailure{
            "The local data file " + name + " was written by a newer version of Rackward (data version " +
                std::to_string(refusal.version) + "; this version reads up to " +
                std::to_string(local_data_schema_version) + "). It was left as it is: open it with the newer Rackward.",
            std::nullopt};
      case SchemaRefusal::Kind::foreign:
        return OpenFailure{"The file " + name + " is not Rackward's local data. It was left as it is.", std::nullopt};
      case SchemaRefusal::Kind::damaged:
        return damaged(refusal.detail);
      case SchemaRefusal::Kind::failed:
        break;
    }
    return could_not_open(refusal.detail);
  };
  if (lacks_database_header(path)) return damaged("file is not a database");
  const auto opening =
      access_ == LocalDataAccess::read_only ? SqliteOpening::read_only : SqliteOpening::read_write_create;
  auto opened = SqliteConnection::open(path, opening);
  if (!opened.ok()) return could_not_open(opened.error());
  auto connection = std::move(opened).value();
  connection.set_busy_timeout(local_data_busy_milliseconds);
  if (access_ == LocalDataAccess::read_write && connection.is_read_only()) {
    return could_not_open("the file cannot be written");
  }

  // Nothing is written before the file is known to be ours and of a version this build reads.
  if (check_whole_file) {
    SqliteStatus failure;
    const auto verdict = first_text(connection, "PRAGMA quick_check", failure);
    if (!verdict.ok()) return failure->is_damage() ? damaged(verdict.error()) : could_not_open(verdict.error());
    if (verdict.value() != "ok") return damaged(verdict.value());
  }
  if (auto refusal = check_local_data_schema(connection)) return refused(*refusal);
  if (access_ == LocalDataAccess::read_write) {
    SqliteStatus failure;
    const auto mode = first_text(connection, "PRAGMA journal_mode = WAL", failure);
    if (!mode.ok()) return failure->is_damage() ? damaged(mode.error()) : could_not_open(mode.error());
    if (mode.value() != "wal") return could_not_open("its journal cannot be kept in write-ahead mode");
    if (auto settings = connection.execute(connection_settings)) return could_not_open(settings->description);
    if (auto refusal = update_local_data_schema(connection)) return refused(*refusal);
  }
  const auto version = connection.query_integer("PRAGMA user_version");
  has_tables_ = version.ok() && version.value() == local_data_schema_version;
  if (access_ == LocalDataAccess::read_only && version.ok() && version.value() != 0 && !has_tables_) {
    return could_not_open("it was written by an earlier version, and only the window brings it up to date");
  }
  connection_ = std::move(connection);
  return std::nullopt;
}

// Renames the file, its log first, to "<name>.damaged-<time>", so that a new file never meets the
// old log. Nothing is removed; when the file itself cannot be renamed, the log goes back.
std::optional<std::string> LocalDataStore::keep_aside(const std::filesystem::path& path, std::filesystem::path& aside) {
  connection_.reset();
  const auto stamp = compact_utc_time_text(std::chrono::system_clock::now());
  for (int attempt = 1;; ++attempt) {
    aside = path;
    aside += ".damaged-" + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "");
    bool taken = exists_at(aside);
    for (const auto* suffix : companion_suffixes) taken = taken || exists_at(fs::path(aside.string() + suffix));
    if (!taken) break;
    if (attempt == 100) return "every name for the damaged file is taken";
  }
  std::vector<std::pair<fs::path, fs::path>> moved;
  std::error_code error;
  for (const auto* suffix : companion_suffixes) {
    const fs::path from(path.string() + suffix);
    if (!exists_at(from)) continue;
    const fs::path to(aside.string() + suffix);
    fs::rename(from, to, error);
    if (error) break;
    moved.emplace_back(from, to);
  }
  if (!error) fs::rename(path, aside, error);
  if (!error) return std::nullopt;
  const auto reason = error.message();
  for (const auto& [from, to] : moved) fs::rename(to, from, error);
  return reason;
}

}  // namespace rackward
