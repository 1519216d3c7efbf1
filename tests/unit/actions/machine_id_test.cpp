// The machine id: made once, kept private in the data folder, its own per data folder, agreed on
// by processes that start at once, and empty rather than new each time when it cannot be kept.
#include "actions/machine_id.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::entry_names;
using test_support::read_file;
using test_support::TemporaryFolder;
using test_support::write_file;

// Gives only the permission bits, and 0 when stat fails, which never equals the expected modes, so
// a missing path fails the checks.
unsigned permissions_of(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 0777U;
}

TEST(MachineIdTest, the_first_call_makes_a_private_id_that_every_later_call_answers) {
  const TemporaryFolder home;
  const auto data_folder = home.path() / "share" / "rackward";

  const auto id = read_or_create_machine_id(data_folder);

  EXPECT_TRUE(is_machine_id(id)) << id;
  // The file holds the id and one newline and is readable by its owner only; its folder, made with
  // its parents on demand, is closed to others.
  EXPECT_EQ(read_file(machine_id_file_path(data_folder)), id + "\n");
  EXPECT_EQ(permissions_of(machine_id_file_path(data_folder)), 0600U);
  EXPECT_EQ(permissions_of(data_folder), 0700U);
  EXPECT_EQ(read_or_create_machine_id(data_folder), id);
  // The folder holds nothing but machine-id, so no temporary file outlives the call.
  EXPECT_EQ(entry_names(data_folder), std::vector<std::string>{"machine-id"});
}

TEST(MachineIdTest, two_data_folders_are_two_installations_with_their_own_ids) {
  const TemporaryFolder first;
  const TemporaryFolder second;
  const auto first_id = read_or_create_machine_id(first.path());
  const auto second_id = read_or_create_machine_id(second.path());
  EXPECT_TRUE(is_machine_id(first_id));
  EXPECT_TRUE(is_machine_id(second_id));
  EXPECT_NE(first_id, second_id);
}

TEST(MachineIdTest, callers_that_make_the_id_at_once_all_answer_the_one_that_was_kept) {
  // Twenty rounds of four threads racing on an empty folder make a lost race likely to show; every
  // round must end with one id shared by all callers and kept in the file.
  for (int round = 0; round < 20; ++round) {
    const TemporaryFolder data_folder;
    std::vector<std::string> ids(4);
    std::vector<std::thread> callers;
    for (auto& id : ids)
      callers.emplace_back([&id, &data_folder] { id = read_or_create_machine_id(data_folder.path()); });
    for (auto& caller : callers) caller.join();
    const std::set<std::string> distinct(ids.begin(), ids.end());
    ASSERT_EQ(distinct.size(), 1U) << "round " << round;
    EXPECT_EQ(read_file(machine_id_file_path(data_folder.path())), ids[0] + "\n");
    // Only the kept file remains, so nothing else any caller wrote is left behind.
    EXPECT_EQ(entry_names(data_folder.path()), std::vector<std::string>{"machine-id"});
  }
}

TEST(MachineIdTest, a_kept_id_is_read_with_its_line_ending_and_made_private_again) {
  const TemporaryFolder data_folder;
  const auto file = machine_id_file_path(data_folder.path());
  // A CRLF ending is stripped on reading, and the others-read bit added below is removed again,
  // back to 0600.
  write_file(file, "0123456789abcdef0123456789abcdef\r\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_EQ(read_or_create_machine_id(data_folder.path()), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(permissions_of(file), 0600U);
}

TEST(MachineIdTest, a_file_that_holds_no_id_is_replaced_by_a_new_one_that_is_then_kept) {
  // Empty text, a word, uppercase hex digits and lengths of 31 or 33 are each refused, while 32
  // lowercase hex characters are accepted elsewhere; each refused file is overwritten with a new
  // valid id.
  for (const std::string damaged : {"", "not an id\n", "0123456789ABCDEF0123456789ABCDEF\n",
                                    "0123456789abcdef0123456789abcde\n", "0123456789abcdef0123456789abcdef0\n"}) {
    const TemporaryFolder data_folder;
    write_file(machine_id_file_path(data_folder.path()), damaged);
    const auto id = read_or_create_machine_id(data_folder.path());
    EXPECT_TRUE(is_machine_id(id)) << damaged;
    EXPECT_EQ(read_file(machine_id_file_path(data_folder.path())), id + "\n") << damaged;
    EXPECT_EQ(read_or_create_machine_id(data_folder.path()), id) << damaged;
  }
}

TEST(MachineIdTest, an_id_that_cannot_be_kept_is_empty_and_nothing_is_written_elsewhere) {
  const TemporaryFolder root;
  write_file(root.path() / "file", "x");
  // An empty path, and a folder that would have to be made under a regular file, both give empty
  // text rather than an id that would change on every call.
  EXPECT_EQ(read_or_create_machine_id(fs::path()), "");
  EXPECT_EQ(read_or_create_machine_id(root.path() / "file" / "rackward"), "");

  // A folder where the file should be is not replaced.
  fs::create_directories(machine_id_file_path(root.path() / "folder"));
  EXPECT_EQ(read_or_create_machine_id(root.path() / "folder"), "");

  // A link in the file's place is not followed, and what it leads to is left as it is.
  const auto linked = root.path() / "linked";
  write_file(root.path() / "elsewhere", "0123456789abcdef0123456789abcdef\n");
  fs::create_directories(linked);
  fs::create_symlink(root.path() / "elsewhere", machine_id_file_path(linked));
  // The link's target already holds a valid id, yet the answer is empty, so the id is not read
  // through the link either.
  EXPECT_EQ(read_or_create_machine_id(linked), "");
  EXPECT_EQ(read_file(root.path() / "elsewhere"), "0123456789abcdef0123456789abcdef\n");
  EXPECT_TRUE(fs::is_symlink(machine_id_file_path(linked)));
}

}  // namespace
}  // namespace rackward
