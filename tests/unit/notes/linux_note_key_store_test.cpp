// The Linux store where no Secret Service answers (on a private session bus that has none, and with
// no session bus at all): the ring of key files, a key that goes missing and comes back, the files
// that are refused or were open to others, and the account keys in files.
#include "platform/linux/linux_note_key_store.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "notes_test_support.hpp"
#include "platform/linux/note_key_file.hpp"
#include "support/private_session_bus.hpp"
#include "support/scoped_environment_variable.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::permissions_of;
using test_support::PrivateSessionBus;
using test_support::read_file;
using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;
using test_support::write_file;

// Lists ring ids in the ring's order, with exposed appended to flagged keys, so a test compares
// the whole ring with one vector.
std::vector<std::string> ring_ids(NoteKeyStore& store) {
  const auto ring = store.key_ring({});
  EXPECT_TRUE(ring.ok()) << ring.error();
  std::vector<std::string> ids;
  if (ring.ok()) {
    for (const auto& key : ring.value().keys) ids.push_back(key.id + (key.exposed ? " exposed" : ""));
  }
  return ids;
}

// The fixed end of the fallback warning. Its start, the reason no Secret Service answered, varies
// and is checked separately.
std::string key_file_warning(const fs::path& data_folder) {
  return "; the key that protects your reinstall notes is kept in a key file in " + data_folder.string() +
         ", readable by you only.\n";
}

void expect_key_file_fallback(const fs::path& data_folder) {
  std::ostringstream warnings;
  // The store writes what it tells the user into warnings, so the test can read and count it.
  const auto store = make_linux_note_key_store({data_folder, warnings});

  const auto sealing = store->sealing_key();
  ASSERT_TRUE(sealing.ok()) << sealing.error();
  // A second call must return the same key, not make another file.
  const auto again = store->sealing_key();
  const auto path = data_folder / ("notes-" + sealing.value().id + ".key");

  // Octal 0600 and 0700: the key file and the folder are open to their owner only.
  EXPECT_EQ(permissions_of(path), 0600U);
  EXPECT_EQ(permissions_of(data_folder), 0700U);
  // The file holds the key's text, a newline, and a made line.
  EXPECT_TRUE(read_file(path).starts_with(note_key_text(sealing.value().key) + "\nmade 20")) << read_file(path);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value().key, sealing.value().key);
  EXPECT_EQ(ring_ids(*store), std::vector<std::string>{sealing.value().id});
  const auto said = warnings.str();
  EXPECT_TRUE(said.starts_with("rackward: no Secret Service answered: ")) << said;
  EXPECT_TRUE(said.ends_with(key_file_warning(data_folder))) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one warning, however often the key is used";
}

TEST(LinuxNoteKeyStore, a_session_bus_without_a_secret_service_leads_to_a_private_key_file) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  // The private bus answers but has no Secret Service on it, so the store falls back to a key file
  // in the given data folder.
  const PrivateSessionBus bus;
  expect_key_file_fallback(folder.path() / "data" / "rackward");
}

TEST(LinuxNoteKeyStore, no_session_bus_at_all_leads_to_a_private_key_file) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  // With no bus address, GLib looks for the session bus under XDG_RUNTIME_DIR. Pointing that at
  // the empty temporary folder leaves no bus to find.
  ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", folder.path().string());
  expect_key_file_fallback(folder.path() / "rackward");
}

// The key files alone: no session bus, so no Secret Service.
class LinuxKeyFileRingTest : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path data() const { return folder_.path() / "rackward"; }
  // Each call makes a fresh store over the same folder, so a test sees what a restart would find.
  [[nodiscard]] std::unique_ptr<NoteKeyStore> store() { return make_linux_note_key_store({data(), warnings_}); }

  RingKey sealing_key() {
    const auto key = store()->sealing_key();
    EXPECT_TRUE(key.ok()) << key.error();
    // A default RingKey on failure lets the test go on past the recorded failure.
    return key.ok() ? key.value() : RingKey{};
  }

  void write_key_file(const std::string& name, const std::string& text, fs::perms permissions) {
    write_file(data() / name, text);
    fs::permissions(data() / name, permissions);
  }

  TemporaryFolder folder_;
  ScopedEnvironmentVariable bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  ScopedEnvironmentVariable display_{"DISPLAY", std::nullopt};
  // Members are initialised in declaration order, so runtime_ is built after folder_, whose path
  // it reads.
  ScopedEnvironmentVariable runtime_{"XDG_RUNTIME_DIR", folder_.path().string()};
  std::ostringstream warnings_;
};

constexpr auto private_file = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(LinuxKeyFileRingTest, a_new_key_never_takes_the_place_of_a_missing_one_which_opens_again_when_put_back) {
  const auto first = sealing_key();
  const auto first_file = data() / ("notes-" + first.id + ".key");
  const auto backup = read_file(first_file);
  // The file is removed as if deleted by hand, and its text is kept for putting back.
  fs::remove(first_file);

  // A new key gets a new id and its own file; the missing key's file is not recreated.
  const auto second = sealing_key();
  EXPECT_NE(second.id, first.id);
  EXPECT_FALSE(fs::exists(first_file));
  EXPECT_EQ(ring_ids(*store()), std::vector<std::string>{second.id});

  // Put back with owner-only permissions, so the key is not treated as exposed.
  write_key_file(first_file.filename(), backup, private_file);
  EXPECT_EQ(ring_ids(*store()), (std::vector<std::string>{second.id, first.id})) << "newest first";
  EXPECT_EQ(sealing_key().id, second.id) << "the newer key still seals";
}

TEST_F(LinuxKeyFileRingTest, the_key_file_of_the_first_versions_opens_and_seals_without_a_new_key) {
  const auto key = new_note_key();
  ASSERT_TRUE(key.ok());
  fs::create_directories(data());
  // A notes.key with no id in its name, holding only the key text and a newline. The store uses it
  // as it stands.
  write_key_file("notes.key", note_key_text(key.value()) + "\n", private_file);

  EXPECT_EQ(sealing_key().key, key.value());
  EXPECT_EQ(ring_ids(*store()), std::vector<std::string>{note_key_id(key.value())});
  // Two entries show that no copy named after the key's id was written.
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 2) << "notes.key and the lock";
}

TEST_F(LinuxKeyFileRingTest, a_key_file_that_others_could_read_never_seals_again_and_the_user_is_told_once) {
  const auto key = new_note_key();
  ASSERT_TRUE(key.ok());
  const auto id = note_key_id(key.value());
  fs::create_directories(data());
  // Adding others_read makes the file readable by other users, which the store must treat as
  // exposed.
  write_key_file("notes.key", note_key_text(key.value()) + "\n", private_file | fs::perms::others_read);

  const auto store = this->store();
  const auto sealing = store->sealing_key();
  ASSERT_TRUE(sealing.ok()) << sealing.error();
  const auto again = store->sealing_key();

  EXPECT_NE(sealing.value().id, id);
  EXPECT_EQ(again.value().id, sealing.value().id);
  // The store narrows the old file to 0600 but still flags its key as exposed. The key stays in
  // the ring after the new one so old notes still open.
  EXPECT_EQ(permissions_of(data() / "notes.key"), 0600U);
  EXPECT_EQ(ring_ids(*store), (std::vector<std::string>{sealing.value().id, id + " exposed"}));
  const auto notice = "rackward: The key file " + (data() / "notes.key").string() +
                      " could be read by other users of this computer, so its key may be known to them. Rackward now "
                      "seals your notes with a new key that only you can read, and keeps the old key only to open "
                      "what it sealed.\n";
  EXPECT_TRUE(warnings_.str().starts_with(notice)) << warnings_.str();
  // Searching from index 1 finds a repeated notice, if the second sealing_key call had given it
  // again.
  EXPECT_EQ(warnings_.str().find(notice, 1), std::string::npos) << warnings_.str();
}

TEST_F(LinuxKeyFileRingTest, a_damaged_or_foreign_key_file_is_left_as_it_is_and_a_new_key_goes_elsewhere) {
  fs::create_directories(data());
  write_key_file("notes.key", "not a key\n", private_file);
  const auto foreign_key = new_note_key();
  ASSERT_TRUE(foreign_key.ok());
  const auto foreign = "notes-" + note_key_id(foreign_key.value()) + ".key";
  write_key_file(foreign, note_key_text(foreign_key.value()) + "\n", private_file);
  // Giving the file to another uid and gid only works as root. Otherwise only the damaged
  // notes.key is checked.
  const bool can_give_away = ::geteuid() == 0 && ::chown((data() / foreign).c_str(), 65534, 65534) == 0;

  const auto store = this->store();
  const auto ring = store->key_ring({});
  ASSERT_TRUE(ring.ok()) << ring.error();
  const auto sealing = store->sealing_key();

  ASSERT_TRUE(sealing.ok()) << sealing.error();
  // The damaged file is left byte for byte, and the new key goes into a file named after its own
  // id.
  EXPECT_EQ(read_file(data() / "notes.key"), "not a key\n");
  EXPECT_TRUE(fs::exists(data() / ("notes-" + sealing.value().id + ".key")));
  const auto damaged =
      "The key file " + (data() / "notes.key").string() + " does not hold a key; Rackward leaves it as it is.";
  // As root, the foreign key is neither in the ring nor chosen for sealing. Its notice comes
  // before the damaged file's.
  if (can_give_away) {
    EXPECT_TRUE(ring.value().keys.empty());
    EXPECT_NE(sealing.value().key, foreign_key.value());
    EXPECT_EQ(ring.value().notices,
              (std::vector<std::string>{"The key file " + (data() / foreign).string() +
                                            " belongs to another user of this computer, so Rackward does not use it. "
                                            "If it holds your key, make it yours again (chown) and restart Rackward.",
                                        damaged}));
  } else {
    EXPECT_EQ(ring.value().notices, std::vector<std::string>{damaged});
  }
}

TEST_F(LinuxKeyFileRingTest, a_key_brought_back_joins_the_ring_as_the_oldest_and_only_once) {
  const auto current = sealing_key();
  const auto brought = new_note_key();
  ASSERT_TRUE(brought.ok());
  const auto id = note_key_id(brought.value());

  ASSERT_TRUE(store()->restore_key(brought.value()).ok());
  ASSERT_TRUE(store()->restore_key(brought.value()).ok());
  // Restoring the same key twice, and restoring the current sealing key, all succeed without
  // adding entries.
  ASSERT_TRUE(store()->restore_key(current.key).ok());

  // The restored file holds only the key text and a newline, with no made line.
  EXPECT_EQ(read_file(data() / ("notes-" + id + ".key")), note_key_text(brought.value()) + "\n");
  // The brought key ranks as the oldest, after the current key, which still seals.
  EXPECT_EQ(ring_ids(*store()), (std::vector<std::string>{current.id, id}));
  EXPECT_EQ(sealing_key().id, current.id);
}

TEST_F(LinuxKeyFileRingTest, an_account_key_is_kept_replaced_and_forgotten_in_a_private_file) {
  const auto first = new_note_key();
  const auto second = new_note_key();
  ASSERT_TRUE(first.ok() && second.ok());
  // Account keys sit in files named account-<user id>.key beside the ring's files.
  const auto path = data() / "account-7d0f-user_1.key";
  const auto store = this->store();

  EXPECT_EQ(store->account_key("7d0f-user_1").value(), std::nullopt);
  ASSERT_TRUE(store->keep_account_key("7d0f-user_1", first.value()).ok());
  EXPECT_EQ(permissions_of(path), 0600U);
  EXPECT_EQ(store->account_key("7d0f-user_1").value(), first.value());
  ASSERT_TRUE(store->keep_account_key("7d0f-user_1", second.value()).ok());
  EXPECT_EQ(store->account_key("7d0f-user_1").value(), second.value());
  EXPECT_EQ(store->account_key("someone-else").value(), std::nullopt);
  EXPECT_TRUE(ring_ids(*store).empty()) << "an account key is no key of the ring";

  ASSERT_TRUE(store->forget_account_key("7d0f-user_1").ok());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(store->forget_account_key("7d0f-user_1").ok()) << "nothing kept is no failure";
  // A path part, an empty id and a 129-character id are refused by both keep and read. So an id
  // can neither leave the folder nor be empty.
  for (const std::string& user_id : {std::string("../notes"), std::string(), std::string(129, 'a')}) {
    EXPECT_EQ(store->keep_account_key(user_id, first.value()).error(), "the user id " + user_id + " is not a user id");
    EXPECT_FALSE(store->account_key(user_id).ok());
  }
}

TEST(LinuxNoteKeyStore, nothing_stored_means_an_empty_ring_and_nothing_is_created) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", folder.path().string());
  std::ostringstream warnings;
  // Reading the ring alone creates nothing; the data folder still does not exist afterwards.
  const auto ring = make_linux_note_key_store({folder.path() / "rackward", warnings})->key_ring({});
  ASSERT_TRUE(ring.ok()) << ring.error();
  EXPECT_TRUE(ring.value().keys.empty());
  EXPECT_TRUE(ring.value().notices.empty());
  EXPECT_FALSE(fs::exists(folder.path() / "rackward"));
}

TEST(LinuxNoteKeyStore, without_a_home_folder_and_a_secret_service_there_is_no_key_and_no_file_anywhere) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", folder.path().string());
  const auto working_folder = fs::current_path();
  // Moving the working folder into the temporary one would expose any file written at a relative
  // path. It is restored before the asserts, so a failing ASSERT cannot leave it changed.
  fs::current_path(folder.path());
  std::ostringstream warnings;
  // An empty data path means there is no home folder.
  const auto store = make_linux_note_key_store({fs::path(), warnings});

  const auto key = store->sealing_key();
  const auto ring = store->key_ring({});
  // Keeping an account key must fail for the same reason as sealing.
  const auto account = store->keep_account_key("u1", NoteKey{});
  fs::current_path(working_folder);

  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), "there is no home folder to keep the key file in");
  EXPECT_EQ(account.error(), "there is no home folder to keep the key file in");
  ASSERT_TRUE(ring.ok());
  EXPECT_TRUE(ring.value().keys.empty());
  // The temporary folder, which is also the runtime and working folder, stays empty, so nothing
  // was written anywhere relative.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace rackward
