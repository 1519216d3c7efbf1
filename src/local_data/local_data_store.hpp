// LocalDataStore: the application's local database, one SQLite file in the data folder, opened on
// first use by the thread that runs the commands and kept open. It never overwrites a file it
// cannot use: a file of a later version, or one that is not ours, is left where it is and every
// command says so; a damaged file is renamed aside, with its journal, and a new one is started.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.hpp"
#include "local_data/sqlite_database.hpp"

namespace rackward {

// The database's file name in the data folder.
inline constexpr std::string_view local_data_file_name = "rackward.sqlite3";

// How long a command waits for another process that is writing the same file.
inline constexpr int local_data_busy_milliseconds = 5000;

enum class LocalDataAccess {
  read_write,  // the window and `rackward invoke`: creates the folder and the file when missing
  read_only,   // listings from the command line: changes nothing, creates nothing
};

class LocalDataStore {
 public:
  // folder: none when the platform cannot say where the user's files go.
  LocalDataStore(std::optional<std::filesystem::path> folder, LocalDataAccess access);
  LocalDataStore(const LocalDataStore&) = delete;
  LocalDataStore& operator=(const LocalDataStore&) = delete;

  // The open connection, opening the file first when it is not open. nullptr (with no failure)
  // only for read-only access to a file that does not exist or holds nothing yet.
  Outcome<SqliteConnection*> connection();

  // The text a command fails with for a failure of SQLite met while doing what the phrase says
  // ("Could not save the scan history"). After damage the next command closes the connection and
  // checks the whole file before using it again.
  std::string failure_text(std::string_view phrase, const SqliteFailure& failure);

  [[nodiscard]] std::optional<std::filesystem::path> file() const;
  // What happened to an earlier file that could not be used (empty when nothing did).
  [[nodiscard]] const std::string& notice() const { return notice_; }

 private:
  struct OpenFailure {
    std::string text;
    std::optional<std::string> damage;  // the description, when the file is damaged
  };
  Outcome<SqliteConnection*> open();
  std::optional<OpenFailure> open_file(const std::filesystem::path& file, bool check_whole_file);
  std::optional<std::string> keep_aside(const std::filesystem::path& file, std::filesystem::path& aside);

  std::optional<std::filesystem::path> folder_;
  LocalDataAccess access_;
  std::optional<SqliteConnection> connection_;
  bool has_tables_ = false;
  bool damage_seen_ = false;
  std::string notice_;
};

}  // namespace rackward
