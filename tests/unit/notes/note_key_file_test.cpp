// The key files of the Linux fallback: private permissions, one file for racing writers, the lines
// after the key, and every file that is refused or closed rather than adopted as it is.
#include "platform/linux/note_key_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "notes_test_support.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::permissions_of;
using test_support::read_file;
using test_support::TemporaryFolder;
using test_support::write_file;

// Makes a new key for a test, recording a failure if making it fails.
NoteKey fresh_key() {
  auto key = new_note_key();
  EXPECT_TRUE(key.ok());
  return key.value();
}

// The file holds the key line and then "made <made text>", with mode 0600. Reading it back gives
// the key, the made text, exposed false and an empty notice.
TEST(NoteKeyFile, a_new_key_file_is_the_users_only_and_reads_back_with_its_lines) {
  TemporaryFolder folder;
  const auto key = fresh_key();
  const auto path = ring_note_key_file_path(folder.path(), note_key_id(key));

  // The braces give the key, the made text and the exposed flag, the same fields that
  // read_key_file returns below.
  const auto written = write_new_key_file(path, {key, "2025-03-05T14:07:09.123Z", false});

  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written.value(), NewKeyFile::written);
  // A ring file is named notes-<key id>.key, which is the pattern that ring_note_key_files
  // accepts.
  EXPECT_EQ(path.filename(), "notes-" + note_key_id(key) + ".key");
  EXPECT_EQ(permissions_of(path), 0600U);
  EXPECT_EQ(read_file(path), note_key_text(key) + "\nmade 2025-03-05T14:07:09.123Z\n");
  const auto reading = read_key_file(path);
  ASSERT_TRUE(reading.contents);
  EXPECT_EQ(reading.contents->key, key);
  EXPECT_EQ(reading.contents->made, "2025-03-05T14:07:09.123Z");
  EXPECT_FALSE(reading.contents->exposed);
  EXPECT_EQ(reading.notice, "");
  // A single entry in the folder shows that whatever was used during the write did not stay beside
  // the key file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

// Eight threads write different keys to one name at the same time. Every call must succeed and
// exactly one must report written. The file then holds that writer's key, so later writers neither
// overwrite it nor fail.
TEST(NoteKeyFile, writers_that_race_for_one_name_leave_the_first_ones_key) {
  TemporaryFolder folder;
  const auto path = folder.path() / "notes-000000000000.key";
  constexpr int writers = 8;
  std::vector<NoteKey> keys(writers);
  std::vector<std::optional<NewKeyFile>> results(writers);
  std::vector<std::thread> threads;
  for (int index = 0; index < writers; ++index) {
    keys[static_cast<std::size_t>(index)] = fresh_key();
    // index is captured by value and the vectors by reference. Each thread writes only its own
    // slot, so no two threads touch the same element.
    threads.emplace_back([&, index] {
      const auto slot = static_cast<std::size_t>(index);
      auto written = write_new_key_file(path, {keys[slot], "", false});
      if (written.ok()) results[slot] = written.value();
    });
  }
  for (auto& thread : threads) thread.join();

  const auto stored = read_key_file(path);
  ASSERT_TRUE(stored.contents);
  int firsts = 0;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    // Every writer got a result, so a writer that lost the race succeeds with a NewKeyFile value
    // other than written rather than an error.
    ASSERT_TRUE(results[index]);
    if (*results[index] == NewKeyFile::written) {
      ++firsts;
      EXPECT_EQ(keys[index], stored.contents->key);
    }
  }
  EXPECT_EQ(firsts, 1);
}

// notes.key with only a key line reads with an empty made text. The later file has CRLF after the
// key, a made line, an unknown line and "exposed". It reads with that made text and exposed true,
// and the unknown line is ignored.
TEST(NoteKeyFile, the_key_file_of_the_first_versions_and_unknown_later_lines_read_as_a_key) {
  TemporaryFolder folder;
  const auto key = fresh_key();
  write_file(folder.path() / "notes.key", note_key_text(key) + "\n");
  write_file(folder.path() / "notes-0123456789ab.key", note_key_text(key) + "\r\nmade 2024\nlater line\nexposed\n");
  // Both files are set to owner read and write, so neither counts as readable by others, which
  // would rewrite it and mark it exposed.
  fs::permissions(folder.path() / "notes.key", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(folder.path() / "notes-0123456789ab.key", fs::perms::owner_read | fs::perms::owner_write);

  const auto first = read_key_file(folder.path() / "notes.key");
  ASSERT_TRUE(first.contents);
  EXPECT_EQ(first.contents->key, key);
  EXPECT_EQ(first.contents->made, "");
  const auto later = read_key_file(folder.path() / "notes-0123456789ab.key");
  ASSERT_TRUE(later.contents);
  EXPECT_EQ(later.contents->made, "2024");
  EXPECT_TRUE(later.contents->exposed);
}

// Only notes.key and notes-<twelve lowercase hex digits>.key count. Uppercase ids, short ids,
// suffixed copies, lock files, account files and other names are skipped. A missing folder or an
// empty path gives an empty list rather than an error.
TEST(NoteKeyFile, the_ring_is_notes_key_and_the_files_named_by_a_key_id_only) {
  TemporaryFolder folder;
  for (const char* name : {"notes.key", "notes-0123456789ab.key", "notes-0123456789AB.key", "notes-0123.key",
                           "notes-0123456789ab.key.x1Y2z3", "notes.key.lock", "account-u1.key", "other.key"}) {
    write_file(folder.path() / name, "");
  }
  auto files = ring_note_key_files(folder.path());
  // Sorted because the listing follows the directory's order, which is not fixed.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<fs::path>{folder.path() / "notes-0123456789ab.key", folder.path() / "notes.key"}));
  EXPECT_TRUE(ring_note_key_files(folder.path() / "missing").empty());
  EXPECT_TRUE(ring_note_key_files(fs::path()).empty());
}

// A group- or world-readable file still yields its key, marked exposed. Its mode is set to 0600,
// an "exposed" line is appended after the key, and the notice names the file.
TEST(NoteKeyFile, a_file_that_others_could_read_is_closed_marked_exposed_for_good_and_said_so) {
  TemporaryFolder folder;
  const auto key = fresh_key();
  const auto path = folder.path() / "notes.key";
  write_file(path, note_key_text(key) + "\n");
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  const auto reading = read_key_file(path);

  ASSERT_TRUE(reading.contents);
  EXPECT_EQ(reading.contents->key, key);
  EXPECT_TRUE(reading.contents->exposed);
  EXPECT_EQ(reading.notice, "The key file " + path.string() +
                                " could be read by other users of this computer, so its key may be known to them. "
                                "Rackward now seals your notes with a new key that only you can read, and keeps the "
                                "old key only to open what it sealed.");
  EXPECT_EQ(permissions_of(path), 0600U);
  EXPECT_EQ(read_file(path), note_key_text(key) + "\nexposed\n");
  // The second read finds the file private but still exposed through the appended line, and gives
  // no notice, so the user is told only once.
  const auto again = read_key_file(path);
  ASSERT_TRUE(again.contents);
  EXPECT_TRUE(again.contents->exposed) << "still known once private";
  EXPECT_EQ(again.notice, "") << "told once";
}

// Each refused file gives no contents and a notice naming why, and it is left unchanged. The cases
// are a text that is no key, an oversized file, a folder and a link. A missing file gives neither
// contents nor a notice.
TEST(NoteKeyFile, files_that_are_refused_are_left_as_they_are_with_a_sentence_for_the_user) {
  TemporaryFolder folder;
  const auto key_text = note_key_text(fresh_key()) + "\n";
  const auto not_a_key = folder.path() / "notes-000000000001.key";
  write_file(not_a_key, "not a key\n");
  const auto too_large = folder.path() / "notes-000000000002.key";
  // The first line is a valid key, but the 600 extra bytes make the reader reject the whole file
  // as not a key file.
  write_file(too_large, key_text + std::string(600, '#'));
  const auto a_folder = folder.path() / "notes-000000000003.key";
  fs::create_directories(a_folder);
  const auto link = folder.path() / "notes-000000000004.key";
  write_file(folder.path() / "elsewhere.key", key_text);
  // The link points at a valid key file, so a link is refused whatever it points to.
  fs::create_symlink(folder.path() / "elsewhere.key", link);

  const std::vector<std::pair<fs::path, std::string>> cases{
      {not_a_key, "The key file " + not_a_key.string() + " does not hold a key; Rackward leaves it as it is."},
      {too_large, "The key file " + too_large.string() + " is not a key file; Rackward leaves it as it is."},
      {a_folder, "The key file " + a_folder.string() + " is not a key file; Rackward leaves it as it is."},
      {link, "The key file " + link.string() + " is a link; Rackward leaves it as it is."},
  };
  for (const auto& [path, notice] : cases) {
    const auto reading = read_key_file(path);
    EXPECT_FALSE(reading.contents) << path;
    EXPECT_EQ(reading.notice, notice);
  }
  EXPECT_EQ(read_file(not_a_key), "not a key\n");
  const auto missing = read_key_file(folder.path() / "notes.key");
  EXPECT_FALSE(missing.contents);
  EXPECT_EQ(missing.notice, "");
}

// Changing a file's owner needs root, so the test is skipped otherwise. A private file owned by
// another user is refused, with advice to take it back, even though it holds a key.
TEST(NoteKeyFile, a_file_of_another_user_is_refused_even_when_it_holds_a_key) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TemporaryFolder folder;
  const auto path = folder.path() / "notes.key";
  write_file(path, note_key_text(fresh_key()) + "\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);

  const auto reading = read_key_file(path);

  EXPECT_FALSE(reading.contents);
  EXPECT_EQ(reading.notice, "The key file " + path.string() +
                                " belongs to another user of this computer, so Rackward does not use it. If it holds "
                                "your key, make it yours again (chown) and restart Rackward.");
}

// replace_key_file overwrites the whole file: no trace of the first key is left, and the result is
// still 0600. write_new_key_file, by contrast, leaves an existing file alone.
TEST(NoteKeyFile, a_replacement_takes_the_place_of_the_file_whole) {
  TemporaryFolder folder;
  const auto path = folder.path() / "account-u1.key";
  const auto first = fresh_key();
  const auto second = fresh_key();
  ASSERT_TRUE(replace_key_file(path, {first, "", false}).ok());
  ASSERT_TRUE(replace_key_file(path, {second, "2025", false}).ok());
  EXPECT_EQ(read_file(path), note_key_text(second) + "\nmade 2025\n");
  EXPECT_EQ(permissions_of(path), 0600U);
}

}  // namespace
}  // namespace rackward
