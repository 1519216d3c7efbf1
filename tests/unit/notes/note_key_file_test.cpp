// The key file of the Linux fallback: private permissions, one key for racing creators, and a
// damaged file that is reported rather than replaced.
#include "platform/linux/note_key_file.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "notes_test_support.hpp"

namespace rackward {
namespace {

using test_support::permissions_of;
using test_support::read_file;
using test_support::TemporaryFolder;
using test_support::write_file;

TEST(NoteKeyFile, a_new_key_goes_into_a_file_of_the_user_only_in_a_folder_of_the_user_only) {
  TemporaryFolder folder;
  const auto data_folder = folder.path() / "data" / "rackward";

  const auto key = read_or_create_note_key_file(data_folder);

  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(permissions_of(data_folder), 0700U);
  EXPECT_EQ(permissions_of(data_folder / "notes.key"), 0600U);
  EXPECT_EQ(read_file(data_folder / "notes.key"), note_key_text(key.value()) + "\n");
  const auto again = read_or_create_note_key_file(data_folder);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), key.value());
  EXPECT_EQ(std::filesystem::directory_iterator(data_folder)->path().filename(), "notes.key");
}

TEST(NoteKeyFile, creators_that_race_all_end_up_with_one_key) {
  TemporaryFolder folder;
  const auto data_folder = folder.path() / "rackward";
  constexpr int creators = 8;
  std::vector<std::optional<NoteKey>> keys(creators);
  std::vector<std::thread> threads;
  for (int index = 0; index < creators; ++index) {
    threads.emplace_back([&, index] {
      auto key = read_or_create_note_key_file(data_folder);
      if (key.ok()) keys[static_cast<std::size_t>(index)] = key.value();
    });
  }
  for (auto& thread : threads) thread.join();

  const auto stored = read_note_key_file(data_folder);
  ASSERT_TRUE(stored.ok() && stored.value());
  for (const auto& key : keys) EXPECT_EQ(key, *stored.value());
}

TEST(NoteKeyFile, a_file_that_holds_no_key_is_reported_and_left_as_it_is) {
  TemporaryFolder folder;
  const auto data_folder = folder.path() / "rackward";
  write_file(data_folder / "notes.key", "not a key\n");

  const auto key = read_or_create_note_key_file(data_folder);

  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), "the key file " + (data_folder / "notes.key").string() + " does not hold a key");
  EXPECT_EQ(read_file(data_folder / "notes.key"), "not a key\n");
}

TEST(NoteKeyFile, a_missing_file_reads_as_none_and_a_key_made_readable_to_others_is_made_private_again) {
  TemporaryFolder folder;
  const auto data_folder = folder.path() / "rackward";
  const auto none = read_note_key_file(data_folder);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(), std::nullopt);

  const auto created = read_or_create_note_key_file(data_folder);
  ASSERT_TRUE(created.ok());
  std::filesystem::permissions(data_folder / "notes.key", std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  const auto read = read_note_key_file(data_folder);
  ASSERT_TRUE(read.ok() && read.value());
  EXPECT_EQ(*read.value(), created.value());
  EXPECT_EQ(permissions_of(data_folder / "notes.key"), 0600U);
}

TEST(NoteKeyFile, a_link_in_place_of_the_file_is_not_followed) {
  TemporaryFolder folder;
  const auto data_folder = folder.path() / "rackward";
  const auto elsewhere = folder.path() / "elsewhere.key";
  auto key = new_note_key();
  ASSERT_TRUE(key.ok());
  write_file(elsewhere, note_key_text(key.value()));
  std::filesystem::create_directories(data_folder);
  std::filesystem::create_symlink(elsewhere, data_folder / "notes.key");

  EXPECT_FALSE(read_note_key_file(data_folder).ok());
}

}  // namespace
}  // namespace rackward
