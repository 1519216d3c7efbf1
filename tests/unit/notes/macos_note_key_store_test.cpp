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

// find-generic-password -s S -a A -w prints the password or exits 44; `-i` reads
// "add-generic-password -s S -a A -w P" lines and refuses an item that exists, as the Keychain does.
// RACKWARD_STAND_IN_HIDE_ONCE makes the first find miss, as when another process adds meanwhile.
constexpr const char* security_stand_in = R"script(#!/bin/sh
printf '%s\n' "$*" >> "$RACKWARD_STAND_IN_DIR/arguments"
item() { printf '%s/items/%s--%s' "$RACKWARD_STAND_IN_DIR" "$1" "$2"; }
if [ "$1" = "find-generic-password" ]; then
  shift; service=; account=
  while [ $# -gt 0 ]; do case "$1" in -s) service=$2; shift 2;; -a) account=$2; shift 2;; *) shift;; esac; done
  if [ -n "$RACKWARD_STAND_IN_FAIL" ]; then echo "security: $RACKWARD_STAND_IN_FAIL" >&2; exit 51; fi
  if [ -f "$RACKWARD_STAND_IN_DIR/hide-once" ]; then rm "$RACKWARD_STAND_IN_DIR/hide-once"; exit 44; fi
  if [ -f "$(item "$service" "$account")" ]; then cat "$(item "$service" "$account")"; echo; exit 0; fi
  echo "security: SecKeychainSearchCopyNext: The specified item could not be found in the keychain." >&2
  exit 44
fi
if [ "$1" = "-i" ]; then
  while read -r command rest; do
    [ "$command" = "add-generic-password" ] || continue
    set -- $rest; service=; account=; password=
    while [ $# -gt 0 ]; do case "$1" in -s) service=$2; shift 2;; -a) account=$2; shift 2;; -w) password=$2; shift 2;; *) shift;; esac; done
    mkdir -p "$RACKWARD_STAND_IN_DIR/items"
    if [ -f "$(item "$service" "$account")" ]; then
      echo "security: SecKeychainItemCreateFromContent: The specified item already exists in the keychain." >&2
    else
      printf '%s' "$password" > "$(item "$service" "$account")"
    fi
  done
  exit 0
fi
exit 2
)script";

class MacosNoteKeyStoreTest : public ::testing::Test {
 protected:
  MacosNoteKeyStoreTest() {
    write_file(folder_.path() / "bin" / "security", security_stand_in);
    fs::permissions(folder_.path() / "bin" / "security", fs::perms::owner_all);
  }

  [[nodiscard]] fs::path item() const {
    return folder_.path() / "items" / "app.rackward.rackward--reinstall-notes-key";
  }

  TemporaryFolder folder_;
  ScopedEnvironmentVariable path_{"PATH", (folder_.path() / "bin").string() + ":/usr/bin:/bin"};
  ScopedEnvironmentVariable stand_in_{"RACKWARD_STAND_IN_DIR", folder_.path().string()};
  ScopedEnvironmentVariable fail_{"RACKWARD_STAND_IN_FAIL", std::nullopt};
};

TEST_F(MacosNoteKeyStoreTest, the_first_use_adds_a_key_that_a_second_store_finds_and_no_argument_holds_it) {
  const auto first = make_macos_note_key_store()->sealing_key();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(read_file(item()), note_key_text(first.value()));

  const auto second = make_macos_note_key_store();
  const auto found = second->sealing_key();
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value(), first.value());
  const auto opening = second->opening_keys();
  ASSERT_TRUE(opening.ok());
  ASSERT_EQ(opening.value().size(), 1U);
  EXPECT_EQ(opening.value().front(), first.value());

  const auto arguments = read_file(folder_.path() / "arguments");
  EXPECT_EQ(arguments,
            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key -w\n"
            "-i\n"
            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key -w\n"
            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key -w\n"
            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key -w\n");
  EXPECT_EQ(arguments.find(note_key_text(first.value())), std::string::npos);
}

TEST_F(MacosNoteKeyStoreTest, a_key_added_meanwhile_by_another_process_wins) {
  const auto winner = new_note_key();
  ASSERT_TRUE(winner.ok());
  write_file(item(), note_key_text(winner.value()));
  write_file(folder_.path() / "hide-once", "");

  const auto key = make_macos_note_key_store()->sealing_key();

  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(key.value(), winner.value());
  EXPECT_EQ(read_file(item()), note_key_text(winner.value()));
}

TEST_F(MacosNoteKeyStoreTest, nothing_stored_means_no_opening_keys_and_nothing_is_created) {
  const auto keys = make_macos_note_key_store()->opening_keys();
  ASSERT_TRUE(keys.ok());
  EXPECT_TRUE(keys.value().empty());
  EXPECT_FALSE(fs::exists(item()));
}

TEST_F(MacosNoteKeyStoreTest, a_keychain_that_refuses_fails_with_its_own_words_and_adds_nothing) {
  ScopedEnvironmentVariable fail("RACKWARD_STAND_IN_FAIL", "User interaction is not allowed.");
  const auto key = make_macos_note_key_store()->sealing_key();
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), "the Keychain did not answer: security: User interaction is not allowed.");
  EXPECT_FALSE(fs::exists(item()));
}

}  // namespace
}  // namespace rackward
