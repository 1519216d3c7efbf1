// Files the local data cannot use as they are. A damaged file is renamed aside with its log and a
// new one started, and the window hears of it; a file of a newer version or of another program,
// and a folder that cannot be written, make every command fail with a clear text, and the file is
// never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "local_data/sqlite_database.hpp"
#include "local_data_calls.hpp"
#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::LocalDataCalls;
using test_support::read_file;
using test_support::scan_record_text;
using test_support::TemporaryFolder;
using test_support::write_file;

// The names in the folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  // Collects every entry's file name and sorts them, so that tests can compare whole lists and
  // take the first and second name regardless of the order in which directory_iterator yields
  // entries.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names of the files kept aside, sorted: the file, then its log.
std::vector<std::string> kept_aside(const fs::path& folder) {
  // Keeps only names beginning "rackward.sqlite3.damaged-". Because the list is sorted and a name
  // sorts before any longer name it prefixes, the kept file comes first and its log (the same name
  // plus "-wal") second.
  std::vector<std::string> names;
  for (const auto& name : names_in(folder)) {
    if (name.starts_with("rackward.sqlite3.damaged-")) names.push_back(name);
  }
  return names;
}

// A database made by SQLite alone, holding what the SQL makes.
void make_database(const fs::path& file, const char* sql) {
  auto opened = SqliteConnection::open(file, SqliteOpening::read_write_create);
  ASSERT_TRUE(opened.ok()) << opened.error();
  auto connection = std::move(opened).value();
  // The test treats a false result from execute as success, so any truthy result fails the setup.
  ASSERT_FALSE(connection.execute(sql));
}

// Stores count scans named "scan-0", "scan-1" and so on, each with the given number of plug-ins,
// one change per scan; "null" is the answer a successful change gives. The calls object goes out
// of scope when the helper returns.
void store_scans(const fs::path& folder, int count, std::size_t plugins) {
  LocalDataCalls calls(folder);
  for (int index = 0; index < count; ++index) {
    const auto scan = scan_record_text("scan-" + std::to_string(index), plugins);
    EXPECT_EQ(calls.answer("change_scan_history", {{"put", {scan}}, {"remove", json::array()}}), "null");
  }
}

// 8192 bytes of 'x' do not form a database, and a stray log sits beside them; both are expected to
// be renamed aside as a pair.
TEST(LocalDataFilesTest, a_file_that_is_no_database_is_kept_aside_and_a_new_one_is_started) {
  TemporaryFolder folder;
  const auto file = folder.path() / "rackward.sqlite3";
  const std::string garbage(8192, 'x');
  write_file(file, garbage);
  write_file(folder.path() / "rackward.sqlite3-wal", "a log that is no log");

  LocalDataCalls calls(folder.path());
  // The first command opens the store, and its status carries the notice about the damaged file.
  const auto status = json::parse(calls.answer("read_local_data_status"));
  const auto names = kept_aside(folder.path());
  // Exactly two names are expected, the file and its log; on failure the whole folder listing is
  // printed.
  ASSERT_EQ(names.size(), 2u) << json(names_in(folder.path())).dump();
  const auto aside = folder.path() / names[0];
  EXPECT_EQ(names[1], names[0] + "-wal");
  // EXPECT_TRUE on a comparison prints no contents on failure, which keeps 8192 bytes out of the
  // test log.
  EXPECT_TRUE(read_file(aside) == garbage);
  EXPECT_EQ(read_file(folder.path() / names[1]), "a log that is no log");
  EXPECT_EQ(status["notice"], "The local data file " + file.string() +
                                  " was damaged (file is not a database); it was kept as " + aside.string() +
                                  ", and a new one was started.");
  // The new file is a fresh start, so it reports that local storage has not yet been imported.
  EXPECT_EQ(status["localStorageImported"], false);

  // The new file accepts a change, and the kept copy must still match the garbage byte for byte
  // afterwards.
  EXPECT_EQ(calls.answer("change_scan_history", {{"put", {scan_record_text("a", 1)}}, {"remove", json::array()}}),
            "null");
  EXPECT_TRUE(read_file(aside) == garbage);
}

TEST(LocalDataFilesTest, damage_met_while_the_window_is_open_is_reported_then_the_file_is_kept_aside) {
  TemporaryFolder folder;
  store_scans(folder.path(), 3, 400);
  const auto file = folder.path() / "rackward.sqlite3";
  auto bytes = read_file(file);
  // Three scans of 400 plug-ins give more than 40000 bytes, so there are pages past the first
  // 16384 bytes (4 × 4096) to overwrite.
  ASSERT_GT(bytes.size(), 40000u);
  // The schema on the first pages stays readable; the scans' pages after them do not.
  for (std::size_t index = 4 * 4096; index < bytes.size(); ++index) bytes[index] = '\xA5';
  write_file(file, bytes);

  // Opening succeeds because the schema pages are intact; the damage is met only when the scans'
  // pages are read.
  LocalDataCalls calls(folder.path());
  // Met inside a change, which is rolled back on the connection that met it.
  EXPECT_EQ(calls.failure("change_scan_history", {{"put", json::array()}, {"remove", {"scan-0", "scan-1", "scan-2"}}}),
            "Could not save the scan history: the local data file " + file.string() +
                " is damaged (database disk image is malformed).");
  // The command after the failed change receives the damage notice as its failure text, whatever
  // the command is.
  const auto notice = calls.failure("read_scan_history", {{"exceptScanId", ""}});
  EXPECT_TRUE(notice.starts_with("The local data file " + file.string() + " was damaged (")) << notice;
  EXPECT_TRUE(notice.ends_with(", and a new one was started.")) << notice;
  // The same command then succeeds against the new, empty file.
  EXPECT_EQ(calls.answer("read_scan_history", {{"exceptScanId", ""}}), "[]");
  const auto names = kept_aside(folder.path());
  ASSERT_FALSE(names.empty());
  // The file kept aside holds exactly the damaged bytes this test wrote.
  EXPECT_TRUE(read_file(folder.path() / names[0]) == bytes);
}

// One unusable-file case. name becomes the instance's test name; sql builds the file; the expected
// failure text is failure_before_path + path + failure_after_path, because the path differs with
// each temporary folder.
struct UnusableCase {
  std::string name;
  const char* sql;
  std::string failure_before_path;
  std::string failure_after_path;
};

class UnusableFileTest : public ::testing::TestWithParam<UnusableCase> {};

// Three different commands must each fail with the same text.
TEST_P(UnusableFileTest, every_command_says_why_and_the_file_is_left_as_it_is) {
  TemporaryFolder folder;
  const auto file = folder.path() / "rackward.sqlite3";
  make_database(file, GetParam().sql);
  const auto before = read_file(file);

  LocalDataCalls calls(folder.path());
  const auto expected = GetParam().failure_before_path + file.string() + GetParam().failure_after_path;
  EXPECT_EQ(calls.failure("read_local_data_status"), expected);
  EXPECT_EQ(calls.failure("change_scan_history", {{"put", {scan_record_text("a", 1)}}, {"remove", json::array()}}),
            expected);
  EXPECT_EQ(calls.failure("import_local_storage", {{"history", json::array()},
                                                   {"activeScanId", ""},
                                                   {"notes", json::object()},
                                                   {"noteUpdatedAt", json::object()},
                                                   {"values", json::object()},
                                                   {"rebuildPlans", json::object()}}),
            expected);
  // The file is unchanged byte for byte.
  EXPECT_TRUE(read_file(file) == before);
  // The folder holds nothing but the file: no log, no shared-memory file and no copy kept aside.
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"rackward.sqlite3"});
}

// "newer" sets user_version 7, above the 1 this version reads; "foreign" holds only a table of
// another program. The lambda names each instance by its case, e.g. ".../newer".
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableFileTest,
    ::testing::Values(UnusableCase{"newer", "CREATE TABLE scans (later TEXT); PRAGMA user_version = 7;",
                                   "The local data file ",
                                   " was written by a newer version of Rackward (data version 7; this version reads up "
                                   "to 1). It was left as it is: open it with the newer Rackward."},
                      UnusableCase{"foreign", "CREATE TABLE invoices (number INTEGER);", "The file ",
                                   " is not Rackward's local data. It was left as it is."}),
    [](const ::testing::TestParamInfo<UnusableCase>& file) { return file.param.name; });

// Runs the call in a child process as an ordinary user (nobody, when the tests run as root, whom
// no folder's rights stop) and answers with its failure text.
std::string failure_as_ordinary_user(const fs::path& folder, const std::string& command) {
  // Forks a child that drops to uid and gid 65534 only when running as root, runs the command, and
  // writes either its failure message or "succeeded" down the pipe. The parent reads until end of
  // file, then reaps the child.
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const auto child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    // The gid must be changed before the uid, because once the uid is no longer root the process
    // may not change its gid. Exit code 3 marks a failure to drop rights.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    LocalDataCalls calls(folder);
    const auto result = calls.call(command);
    // A success becomes the text "succeeded", so it fails the caller's comparison with a readable
    // value instead of an empty one.
    const auto text = result.status == DispatchResult::Status::failed ? result.message : "succeeded";
    const auto written = ::write(pipe_ends[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 4);
  }
  ::close(pipe_ends[1]);
  // The parent closed its own write end beforehand; otherwise read would never return 0 and this
  // loop would not end.
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit code 3 (rights not dropped) or 4 (short write) fails the test here, as does death by a
  // signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return text;
}

TEST(LocalDataFilesTest, a_folder_that_cannot_be_written_gives_a_clear_text_and_keeps_the_file) {
  TemporaryFolder root;
  // The root folder becomes rwx--x--x, so other users can pass through it to the subfolders but
  // cannot list it.
  fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const auto empty = root.path() / "empty";
  const auto filled = root.path() / "filled";
  fs::create_directory(empty);
  // "filled" gets a real store holding one scan of 10 plug-ins; "empty" has no data file.
  store_scans(filled, 1, 10);
  const auto file = filled / "rackward.sqlite3";
  const auto before = read_file(file);
  // The folders are read-only; the data file is the ordinary user's own.
  if (::geteuid() == 0) {
    // Under root, the data file is handed to uid and gid 65534, so the only obstacle for that user
    // is the folder's missing write right.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  for (const auto& folder : {empty, filled}) {
    // r-x for the owner and for others, with no write right for anyone, so no new file can be
    // created in either folder.
    fs::permissions(folder,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  }

  // With no file present and no way to create one, opening fails.
  EXPECT_EQ(failure_as_ordinary_user(empty, "read_local_data_status"), "Could not open the local data file " +
                                                                           (empty / "rackward.sqlite3").string() +
                                                                           ": unable to open database file.");
  // With the file present but the folder unwritable, the failure is reported as a read-only
  // database, and the file must stay unchanged.
  EXPECT_EQ(failure_as_ordinary_user(filled, "read_active_scan"),
            "Could not open the local data file " + file.string() + ": attempt to write a readonly database.");
  EXPECT_TRUE(read_file(file) == before);
  // Gives the owner full rights on both folders again before the test ends.
  fs::permissions(empty, fs::perms::owner_all);
  fs::permissions(filled, fs::perms::owner_all);
}

// A data path that is a regular file is rejected before any database is opened.
TEST(LocalDataFilesTest, a_data_folder_that_is_a_file_or_unknown_gives_a_clear_text) {
  TemporaryFolder root;
  write_file(root.path() / "taken", "a file");
  LocalDataCalls taken(root.path() / "taken");
  EXPECT_EQ(taken.failure("read_notes"),
            "Could not open the local data: " + (root.path() / "taken").string() + " is not a folder.");

  // Constructed with no folder at all; per the expected text, this is the case of an unknown home
  // folder. The error comes from connection() itself.
  LocalDataStore nowhere(std::nullopt, LocalDataAccess::read_write);
  EXPECT_EQ(nowhere.connection().error(),
            "Could not open the local data: there is no folder for it, because the home folder is not known.");
}

}  // namespace
}  // namespace rackward
