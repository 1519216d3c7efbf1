// The Linux store where no Secret Service answers: on a private session bus that has none, and with
// no session bus at all, the key goes into the private key file with one warning.
#include "platform/linux/linux_note_key_store.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sstream>

#include "notes_test_support.hpp"
#include "support/private_session_bus.hpp"
#include "support/scoped_environment_variable.hpp"

namespace rackward {
namespace {

using test_support::permissions_of;
using test_support::PrivateSessionBus;
using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;

void expect_key_file_fallback(const std::filesystem::path& data_folder) {
  std::ostringstream warnings;
  const auto store = make_linux_note_key_store({data_folder, warnings});

  const auto sealing = store->sealing_key();
  ASSERT_TRUE(sealing.ok()) << sealing.error();
  const auto again = store->sealing_key();
  const auto opening = store->opening_keys();

  EXPECT_EQ(permissions_of(data_folder / "notes.key"), 0600U);
  EXPECT_EQ(permissions_of(data_folder), 0700U);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), sealing.value());
  ASSERT_TRUE(opening.ok());
  ASSERT_EQ(opening.value().size(), 1U);
  EXPECT_EQ(opening.value().front(), sealing.value());
  const auto said = warnings.str();
  EXPECT_TRUE(said.starts_with("rackward: no Secret Service answered: ")) << said;
  EXPECT_TRUE(said.ends_with("; the key that protects your reinstall notes is kept in " +
                             (data_folder / "notes.key").string() + ", readable by you only.\n"))
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one warning, however often the key is used";
}

TEST(LinuxNoteKeyStore, a_session_bus_without_a_secret_service_leads_to_the_private_key_file) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  const PrivateSessionBus bus;
  expect_key_file_fallback(folder.path() / "data" / "rackward");
}

TEST(LinuxNoteKeyStore, no_session_bus_at_all_leads_to_the_private_key_file) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", folder.path().string());
  expect_key_file_fallback(folder.path() / "rackward");
}

TEST(LinuxNoteKeyStore, nothing_stored_means_no_opening_keys_and_nothing_is_created) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", folder.path().string());
  std::ostringstream warnings;
  const auto keys = make_linux_note_key_store({folder.path() / "rackward", warnings})->opening_keys();
  ASSERT_TRUE(keys.ok()) << keys.error();
  EXPECT_TRUE(keys.value().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "rackward"));
}

TEST(LinuxNoteKeyStore, without_a_home_folder_and_a_secret_service_there_is_no_key_and_no_file_anywhere) {
  TemporaryFolder folder;
  ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", folder.path().string());
  const auto working_folder = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::ostringstream warnings;
  const auto store = make_linux_note_key_store({std::filesystem::path(), warnings});

  const auto key = store->sealing_key();
  const auto opening = store->opening_keys();
  std::filesystem::current_path(working_folder);

  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), "there is no home folder to keep the key file in");
  ASSERT_TRUE(opening.ok());
  EXPECT_TRUE(opening.value().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace rackward
