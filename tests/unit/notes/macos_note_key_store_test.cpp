// The Keychain form against a stand-in `security` first on PATH, which keeps generic passwords in
// files and records every argument vector it was started with.
#include "platform/macos/macos_note_key_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "notes_test_support.hpp"
#include "support/scoped_environment_variable.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;
using test_support::write_file;

// find-generic-password -s S -a A -w prints the password or exits 44; delete-generic-password -s S
// -a A removes it or exits 44; `-i` reads "add-generic-password [-U] -s S -a A -w P" lines and,
// without -U, refuses an item that exists, as the Keychain does.
constexpr const char* security_stand_in = R"script(#!/bin/sh
printf '%s\n' "$*" >> "$RACKWARD_STAND_IN_DIR/arguments"
item() { printf '%s/items/%s--%s' "$RACKWARD_STAND_IN_DIR" "$1" "$2"; }
named() {
  service=; account=; password=; update=
  while [ $# -gt 0 ]; do case "$1" in -s) service=$2; shift 2;; -a) account=$2; shift 2;; -w) [ $# -ge 2 ] && password=$2 && shift; shift;; -U) update=1; shift;; *) shift;; esac; done
}
if [ -n "$RACKWARD_STAND_IN_FAIL" ]; then echo "security: $RACKWARD_STAND_IN_FAIL" >&2; exit 51; fi
case "$1" in
  find-generic-password)
    shift; named "$@"
    if [ -f "$(item "$service" "$account")" ]; then cat "$(item "$service" "$account")"; echo; exit 0; fi
    echo "security: SecKeychainSearchCopyNext: The specified item could not be found in the keychain." >&2
    exit 44;;
  delete-generic-password)
    shift; named "$@"
    if [ -f "$(item "$service" "$account")" ]; then rm "$(item "$service" "$account")"; exit 0; fi
    exit 44;;
  -i)
    while read -r command rest; do
      [ "$command" = "add-generic-password" ] || continue
      named $rest
      mkdir -p "$RACKWARD_STAND_IN_DIR/items"
      if [ -f "$(item "$service" "$account")" ] && [ -z "$update" ]; then
        echo "security: SecKeychainItemCreateFromContent: The specified item already exists in the keychain." >&2
      else
        printf '%s' "$password" > "$(item "$service" "$account")"
      fi
    done
    exit 0;;
esac
exit 2
)script";

// Fixture for each test: a fresh folder with the scripted `security` in its bin folder, PATH
// pointing there first, and RACKWARD_STAND_IN_DIR naming the folder. Members are destroyed in
// reverse order, so the three variables are restored before the folder is removed.
class MacosNoteKeyStoreTest : public ::testing::Test {
 protected:
  // The constructor body runs after every member is initialised, so the folder already exists and
  // PATH already names its bin folder. owner_all makes the script executable; without it the store
  // could not start `security` from there.
  MacosNoteKeyStoreTest() {
    write_file(folder_.path() / "bin" / "security", security_stand_in);
    fs::permissions(folder_.path() / "bin" / "security", fs::perms::owner_all);
  }

  // Path of the file where the script keeps the password for service app.rackward.rackward and the
  // given account. It follows the script's items/<service>--<account> naming, so tests can read or
  // plant Keychain items directly.
  [[nodiscard]] fs::path item(const std::string& account) const {
    return folder_.path() / "items" / ("app.rackward.rackward--" + account);
  }

  // Asks a newly made store each time, so a second call shows what a separate store finds in the
  // Keychain. A failure is recorded with the store's error, and an empty RingKey is returned so
  // the test can go on.
  static RingKey sealing_key() {
    const auto key = make_macos_note_key_store()->sealing_key();
    EXPECT_TRUE(key.ok()) << key.error();
    return key.ok() ? key.value() : RingKey{};
  }

  // Returns only the ids of the ring for the wanted ids, in the ring's order. An error is recorded
  // and gives an empty list, which is otherwise the same as an empty ring.
  static std::vector<std::string> ring_ids(const std::vector<std::string>& wanted) {
    const auto ring = make_macos_note_key_store()->key_ring(wanted);
    EXPECT_TRUE(ring.ok()) << ring.error();
    std::vector<std::string> ids;
    if (ring.ok()) {
      for (const auto& key : ring.value().keys) ids.push_back(key.id);
    }
    return ids;
  }

  TemporaryFolder folder_;
  // The bin folder comes first, so `security` resolves to the script. /usr/bin and /bin stay on
  // PATH so the script's own commands (cat, rm, mkdir) are found.
  ScopedEnvironmentVariable path_{"PATH", (folder_.path() / "bin").string() + ":/usr/bin:/bin"};
  ScopedEnvironmentVariable stand_in_{"RACKWARD_STAND_IN_DIR", folder_.path().string()};
  // Each test starts with no failure text, so the script's early exit 51 is taken only where a
  // test sets the variable itself, as the refusal test does.
  ScopedEnvironmentVariable fail_{"RACKWARD_STAND_IN_FAIL", std::nullopt};
};

TEST_F(MacosNoteKeyStoreTest,
       the_first_use_adds_a_key_under_its_id_that_a_second_store_finds_and_no_argument_holds_it) {
  // The first call finds neither the newest pointer nor the first versions' single account. It
  // makes a key, stores it under reinstall-notes-key-<id>, and stores that id as the password of
  // reinstall-notes-key-newest.
  const auto first = sealing_key();
  EXPECT_EQ(read_file(item("reinstall-notes-key-" + first.id)), note_key_text(first.key));
  EXPECT_EQ(read_file(item("reinstall-notes-key-newest")), first.id);

  // A second store follows the newest pointer to the same key instead of making another.
  EXPECT_EQ(sealing_key().key, first.key);
  EXPECT_EQ(ring_ids({}), std::vector<std::string>{first.id});

  // The log fixes the order: find the newest pointer, find the old single account, add through -i,
  // look up the new id, then add through -i again. The passwords travel on the script's standard
  // input, not in its arguments.
  const auto arguments = read_file(folder_.path() / "arguments");
  EXPECT_TRUE(
      arguments.starts_with("find-generic-password -s app.rackward.rackward -a reinstall-notes-key-newest -w\n"
                            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key -w\n"
                            "-i\n"
                            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key-" +
                            first.id + " -w\n-i\n"))
      << arguments;
  // Every argument vector is appended to the log, so the key text not being found there shows it
  // was never passed as an argument.
  EXPECT_EQ(arguments.find(note_key_text(first.key)), std::string::npos);
}

// A key kept under the bare reinstall-notes-key account is used as it is. It seals, the ring lists
// it under its computed id, and no newest pointer is written for it.
TEST_F(MacosNoteKeyStoreTest, the_key_of_the_first_versions_seals_and_opens_without_a_new_key) {
  const auto key = new_note_key();
  ASSERT_TRUE(key.ok());
  write_file(item("reinstall-notes-key"), note_key_text(key.value()));

  EXPECT_EQ(sealing_key().key, key.value());
  EXPECT_EQ(ring_ids({}), std::vector<std::string>{note_key_id(key.value())});
  EXPECT_FALSE(fs::exists(item("reinstall-notes-key-newest")));
}

// The newest pointer still names the deleted key's id. Sealing does not fail or put back a key; it
// makes a second key and moves the pointer to it.
TEST_F(MacosNoteKeyStoreTest, a_missing_key_is_not_replaced_and_opens_again_by_its_id_once_it_is_back) {
  const auto first = sealing_key();
  const auto kept = read_file(item("reinstall-notes-key-" + first.id));
  fs::remove(item("reinstall-notes-key-" + first.id));

  const auto second = sealing_key();
  EXPECT_NE(second.id, first.id);
  EXPECT_EQ(read_file(item("reinstall-notes-key-newest")), second.id);
  // Asking for the lost id gives only the second key: the ring holds the keys that are present,
  // not the ids asked for.
  EXPECT_EQ(ring_ids({first.id}), std::vector<std::string>{second.id});

  // Putting the saved text back under its id account makes it found again. The sealing key comes
  // first, then the wanted keys, and "not an id" is skipped without an error.
  write_file(item("reinstall-notes-key-" + first.id), kept);
  EXPECT_EQ(ring_ids({first.id, second.id, "not an id"}), (std::vector<std::string>{second.id, first.id}));
  // The key that came back does not take sealing back, because the newest pointer still names the
  // second key.
  EXPECT_EQ(sealing_key().id, second.id);
}

// restore_key stores the key under its id account. With no newest pointer and no other key, the
// restored key is the one that seals.
TEST_F(MacosNoteKeyStoreTest, a_key_brought_back_is_added_under_its_id_and_seals_only_where_no_key_is) {
  const auto brought = new_note_key();
  ASSERT_TRUE(brought.ok());
  const auto id = note_key_id(brought.value());
  ASSERT_TRUE(make_macos_note_key_store()->restore_key(brought.value()).ok());
  EXPECT_EQ(read_file(item("reinstall-notes-key-" + id)), note_key_text(brought.value()));
  EXPECT_EQ(sealing_key().id, id) << "with no other key, the key brought back seals";

  const auto other = new_note_key();
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(make_macos_note_key_store()->restore_key(other.value()).ok());
  // Restoring a key that is already stored succeeds again. The first restored key keeps sealing,
  // so a restore does not move the newest pointer.
  ASSERT_TRUE(make_macos_note_key_store()->restore_key(other.value()).ok());
  EXPECT_EQ(sealing_key().id, id);
  // The sealing key is listed first, followed by the other restored key, which was asked for by
  // id.
  EXPECT_EQ(ring_ids({note_key_id(other.value())}), (std::vector<std::string>{id, note_key_id(other.value())}));
}

// Account keys live under account-notes-key-<user id>. Keeping a key twice replaces the stored
// one, and forgetting removes the item. Forgetting again still succeeds even though the script
// exits 44 for a missing item.
TEST_F(MacosNoteKeyStoreTest, an_account_key_is_kept_replaced_and_forgotten_under_its_user_id) {
  const auto first = new_note_key();
  const auto second = new_note_key();
  ASSERT_TRUE(first.ok() && second.ok());
  const auto store = make_macos_note_key_store();

  EXPECT_EQ(store->account_key("u-1").value(), std::nullopt);
  ASSERT_TRUE(store->keep_account_key("u-1", first.value()).ok());
  ASSERT_TRUE(store->keep_account_key("u-1", second.value()).ok());
  EXPECT_EQ(read_file(item("account-notes-key-u-1")), note_key_text(second.value()));
  EXPECT_EQ(store->account_key("u-1").value(), second.value());
  ASSERT_TRUE(store->forget_account_key("u-1").ok());
  EXPECT_FALSE(fs::exists(item("account-notes-key-u-1")));
  EXPECT_TRUE(store->forget_account_key("u-1").ok());
  // A user id with a space is refused with exactly this message.
  EXPECT_EQ(store->keep_account_key("u 1", first.value()).error(), "the user id u 1 is not a user id");
  // As with the reinstall key, the account key's text never appears in the logged arguments.
  EXPECT_EQ(read_file(folder_.path() / "arguments").find(note_key_text(second.value())), std::string::npos);
}

// With no items stored, the ring for an unknown id is empty and nothing is added. The items
// folder, which the script creates only when adding, stays absent.
TEST_F(MacosNoteKeyStoreTest, nothing_stored_means_an_empty_ring_and_nothing_is_created) {
  EXPECT_TRUE(ring_ids({"0123456789ab"}).empty());
  EXPECT_FALSE(fs::exists(folder_.path() / "items"));
}

// The script's stderr line is wrapped in the store's own prefix for sealing, the ring and
// forgetting alike. Nothing is added, because the script exits before reading any input.
TEST_F(MacosNoteKeyStoreTest, a_keychain_that_refuses_fails_with_its_own_words_and_adds_nothing) {
  ScopedEnvironmentVariable fail("RACKWARD_STAND_IN_FAIL", "User interaction is not allowed.");
  const auto store = make_macos_note_key_store();
  const auto key = store->sealing_key();
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), "the Keychain did not answer: security: User interaction is not allowed.");
  EXPECT_EQ(store->key_ring({}).error(), "the Keychain did not answer: security: User interaction is not allowed.");
  EXPECT_EQ(store->forget_account_key("u1").error(),
            "the Keychain did not answer: security: User interaction is not allowed.");
  EXPECT_FALSE(fs::exists(folder_.path() / "items"));
}

}  // namespace
}  // namespace rackward
