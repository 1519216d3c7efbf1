// The local data across processes: a writer killed with SIGKILL at random moments never loses a
// change it reported as saved and never leaves the file damaged; two writers and two readers on one
// data folder at once (two windows, and `rackward scans` beside them) all go through.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "local_data/scan_history.hpp"
#include "local_data/sqlite_database.hpp"
#include "local_data_calls.hpp"
#include "support/temporary_folder.hpp"

// The test's environment, passed on to each spawned writer.
extern char** environ;

namespace rackward {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::scan_record_text;
using test_support::TemporaryFolder;

// The writer as a child process whose standard output the test reads.
class Writer {
 public:
  // Spawns LOCAL_DATA_WRITER with the given arguments, its standard output dup'ed onto the pipe's
  // write end and the read end closed in the child. If the pipe or spawn fails, pid_ stays -1 and
  // started() is false.
  explicit Writer(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    std::vector<std::string> line{LOCAL_DATA_WRITER};
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of line, which stay alive until posix_spawn returns.
    for (auto& argument : line) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // A writer that is still running is killed and reaped, so no child outlives the test.
  ~Writer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (output_ >= 0) ::close(output_);
  }

  [[nodiscard]] bool started() const { return pid_ > 0; }

  // Reads what the writer reports for up to the given time, or until it ends.
  void read_for(std::chrono::milliseconds time) {
    // The remaining time is recomputed on every pass, so the total wait stays within the given
    // time however many reads happen.
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd ready{output_, POLLIN, 0};
      // poll returns 0 on timeout and a negative value on error; either ends the reading.
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return;
      if (!read_some()) return;
    }
  }
  // Kills it, then reads what it reported before it died.
  void kill() {
    ::kill(pid_, SIGKILL);
    // Drains the pipe to end of file, so every line written before the kill is kept.
    while (read_some()) {
    }
    wait();
  }
  // Waits for it to end by itself; its exit status.
  int finish() {
    while (read_some()) {
    }
    return wait();
  }
  [[nodiscard]] const std::string& reports() const { return reports_; }

 private:
  // Returns false at end of file (0) or on error (-1), and otherwise appends what arrived.
  bool read_some() {
    char buffer[4096];
    const auto got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    reports_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // Returns the exit code, or -1 if the writer died by a signal. Clearing pid_ keeps the
  // destructor from killing or waiting again.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  std::string reports_;
};

// Parses the number after the last '-', matching the writer's own sizing. For example, "r3-5"
// gives 5, and 5 × 37 % 300 + 1 = 186 plug-ins; the result always lies between 1 and 300.
std::size_t plugins_of(const std::string& id) {
  const int index = std::stoi(id.substr(id.rfind('-') + 1));
  return static_cast<std::size_t>(index * 37 % 300 + 1);
}

// Joins every row of integrity_check with newlines, so a sound file yields exactly "ok\n".
std::string integrity(SqliteConnection& connection) {
  auto check = connection.prepare("PRAGMA integrity_check");
  std::string verdict;
  while (check.step() == SqliteStatement::Step::row) verdict += std::string(check.text(0)) + "\n";
  return verdict;
}

// The scan's record and note as stored, or empty texts.
std::pair<std::string, std::string> stored(SqliteConnection& connection, const std::string& id) {
  // Record and note are read with separate statements; either comes back empty when its row is
  // absent.
  auto record = connection.prepare("SELECT record FROM scans WHERE id = ?1");
  record.bind(1, id);
  auto note = connection.prepare("SELECT text_value FROM notes WHERE note_key = ?1");
  note.bind(1, "note:" + id);
  const auto record_found = record.step() == SqliteStatement::Step::row;
  const auto note_found = note.step() == SqliteStatement::Step::row;
  return {record_found ? std::string(record.text(0)) : "", note_found ? std::string(note.text(0)) : ""};
}

// The seed is fixed, so kill times repeat from run to run; each round uses prefix r<round>, so ids
// never clash across rounds.
TEST(LocalDataProcessesTest, a_writer_killed_at_random_moments_keeps_every_change_it_reported) {
  TemporaryFolder folder;
  std::mt19937 random(20250305);
  std::set<std::string> saved;
  std::set<std::string> may_be_gone;
  int reported = 0;
  for (int round = 0; round < 15; ++round) {
    {
      Writer writer({"loop", folder.path().string(), "r" + std::to_string(round)});
      ASSERT_TRUE(writer.started());
      writer.read_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 1200)(random)));
      writer.kill();
      std::istringstream lines(writer.reports());
      // Reads "verb id" pairs; "saved" is printed only after both changes have succeeded, and
      // "remove" before the change that removes that scan.
      for (std::string verb, id; lines >> verb >> id;) {
        if (verb == "saved") {
          saved.insert(id);
          ++reported;
        } else if (verb == "remove") {
          may_be_gone.insert(id);
        }
      }
    }
    // The file is reopened after each kill and must pass integrity_check before any content is
    // checked.
    LocalDataStore store(folder.path(), LocalDataAccess::read_write);
    auto opened = store.connection();
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& connection = *opened.value();
    ASSERT_EQ(integrity(connection), "ok\n") << "after round " << round;
    for (const auto& id : saved) {
      const auto [record, note] = stored(connection, id);
      // A scan announced for removal may be gone, because its removal may have committed before
      // the kill; if its record is still there, though, it must be exact. Any other saved scan
      // must match exactly.
      if (!may_be_gone.contains(id) || !record.empty()) {
        ASSERT_EQ(record, scan_record_text(id, plugins_of(id))) << id << " after round " << round;
      }
      // The note must survive for every reported id, whether or not its scan was removed.
      ASSERT_EQ(note, "rk1:" + id + "+/=") << id;
    }
  }
  // Over 15 rounds the writers must have reported more than 30 saves.
  EXPECT_GT(reported, 30) << "the writer saved too little for the kills to mean much";
}

// Two writers store 15 scans each, under prefixes "a" and "b", while a window and a read-only
// listing read the same folder in a loop for two seconds.
TEST(LocalDataProcessesTest, two_writers_and_two_readers_on_one_folder_all_go_through) {
  TemporaryFolder folder;
  Writer first({"write", folder.path().string(), "a", "15"});
  Writer second({"write", folder.path().string(), "b", "15"});
  ASSERT_TRUE(first.started() && second.started());

  test_support::LocalDataCalls window(folder.path());
  LocalDataStore listing(folder.path(), LocalDataAccess::read_only);
  int reads = 0;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
       std::chrono::steady_clock::now() < until; ++reads) {
    ASSERT_TRUE(json::parse(window.answer("read_scan_history", {{"exceptScanId", ""}})).is_array());
    const auto listed = list_stored_scans(listing);
    ASSERT_TRUE(listed.ok()) << listed.error();
  }
  // Exit code 0 means every save in that writer succeeded.
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(second.finish(), 0);

  const auto history = json::parse(window.answer("read_scan_history", {{"exceptScanId", ""}}));
  // 30 scans = 2 writers × 15.
  EXPECT_EQ(history.size(), 30u);
  auto opened = window.store.connection();
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(integrity(*opened.value()), "ok\n");
  for (const auto* prefix : {"a", "b"}) {
    for (int index = 0; index < 15; ++index) {
      const auto id = std::string(prefix) + "-" + std::to_string(index);
      // Each scan record must match the text its writer derived from the same id.
      EXPECT_EQ(stored(*opened.value(), id).first, scan_record_text(id, plugins_of(id))) << id;
    }
  }
  EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace rackward
