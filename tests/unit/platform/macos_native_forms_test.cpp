// The native forms of a macOS build, linked here without any Linux form on every platform: the
// folders under the user's Library, the folder listings through readdir, the file actions and the
// Keychain behind the native factories (against stand-in programs first on PATH), the HTTP client
// linked in rather than loaded, and a start that has no window to open.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/application_folders.hpp"
#include "platform/file_actions.hpp"
#include "platform/folder_listing.hpp"
#include "platform/network_client.hpp"
#include "platform/note_key_store.hpp"
#include "platform/plugin_folders.hpp"
#include "platform/window_shell.hpp"
#include "support/file_contents.hpp"
#include "support/scoped_environment_variable.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;
using test_support::write_file;

// Programs in a temporary folder that comes first on PATH while the object lives.
class StandInPrograms {
 public:
  // PATH is rebuilt with the temporary folder first, so a script added here is found before a
  // system program of the same name. folder_ is declared before path_, so it already exists when
  // its path is read here.
  StandInPrograms() : path_("PATH", folder_.path().string() + ":" + current_path()) {}

  void add(const std::string& name, const std::string& script) const {
    write_file(folder_.path() / name, script);
    // owner_all sets the owner's execute bit; without it the shell would not run the script found
    // on PATH.
    fs::permissions(folder_.path() / name, fs::perms::owner_all);
  }
  [[nodiscard]] std::string read(const std::string& name) const { return read_file(folder_.path() / name); }

 private:
  // Falls back to /usr/bin:/bin when PATH is unset, so /bin/sh and the usual tools stay reachable
  // behind the temporary folder.
  static std::string current_path() {
    const char* path = std::getenv("PATH");
    return path == nullptr ? "/usr/bin:/bin" : path;
  }

  TemporaryFolder folder_;
  ScopedEnvironmentVariable path_;
};

TEST(MacosNativeFolders, are_the_five_system_folders_and_the_library_and_home_folder_under_home) {
  // The five folders are fixed system folders in this order; only home_folder and the two
  // application folders follow HOME.
  const ScopedEnvironmentVariable home("HOME", "/Users/bea");
  std::vector<std::string> folders;
  for (const auto& folder : native_plugin_folders().default_folders) folders.push_back(folder.folder);
  EXPECT_EQ(folders, (std::vector<std::string>{
                         "/Library/Audio/Plug-Ins/VST3",
                         "/Library/Audio/Plug-Ins/VST",
                         "/Library/Audio/Plug-Ins/Components",
                         "/Library/Audio/Plug-Ins/CLAP",
                         "/Library/Application Support/Avid/Audio/Plug-Ins",
                     }));
  EXPECT_EQ(native_plugin_folders().home_folder, "/Users/bea");
  EXPECT_EQ(application_data_folder(), fs::path("/Users/bea/Library/Application Support/Rackward"));
  EXPECT_EQ(application_cache_folder(), fs::path("/Users/bea/Library/Caches/Rackward"));

  // Unsetting HOME gives an empty home_folder and no data or cache folder, as the null-pointer
  // case of the macOS folder functions does.
  const ScopedEnvironmentVariable no_home("HOME", std::nullopt);
  EXPECT_EQ(native_plugin_folders().home_folder, "");
  EXPECT_EQ(application_data_folder(), std::nullopt);
  EXPECT_EQ(application_cache_folder(), std::nullopt);
}

TEST(MacosNativeFolderListing, gives_the_folder_identity_and_every_entry_but_the_dots_with_its_type) {
  const TemporaryFolder folder;
  write_file(folder.path() / "A.vst3", "");
  fs::create_directory(folder.path() / "B.component");
  // C.clap is a link to B.component and is expected as DT_LNK, so the listing reports the link
  // itself rather than the folder it points to.
  fs::create_symlink("B.component", folder.path() / "C.clap");
  const auto listing = list_folder(folder.path().string());
  ASSERT_TRUE(listing.has_value());
  struct stat status {};
  ASSERT_EQ(::stat(folder.path().c_str(), &status), 0);
  // The identity is the device and inode numbers from stat of the folder, each widened to 64 bits.
  EXPECT_EQ(listing->identity,
            (FolderIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}));
  std::vector<std::pair<std::string, unsigned char>> entries;
  for (const auto& entry : listing->entries) entries.emplace_back(listing->name_of(entry), entry.type);
  // Sorting first makes the check independent of the order in which readdir returns entries.
  std::sort(entries.begin(), entries.end());
  using Entries = std::vector<std::pair<std::string, unsigned char>>;
  EXPECT_EQ(entries, (Entries{{"A.vst3", DT_REG}, {"B.component", DT_DIR}, {"C.clap", DT_LNK}}));
  // A missing folder gives nullopt rather than an empty listing.
  EXPECT_EQ(list_folder((folder.path() / "missing").string()), std::nullopt);
}

TEST(MacosNativeFileActions, name_the_computer_after_scutil_on_the_platform_macos) {
  const StandInPrograms programs;
  // The script prints a name only for the exact arguments "--get ComputerName", so getting the
  // name also proves those arguments were passed.
  programs.add("scutil", "#!/bin/sh\n[ \"$*\" = '--get ComputerName' ] && printf 'Studio Mac\\n'\n");
  const auto identity = make_native_file_actions()->machine_identity();
  EXPECT_EQ(identity.name, "Studio Mac");
  EXPECT_EQ(identity.platform, "macOS");
}

TEST(MacosNativeNoteKeyStore, looks_the_key_up_in_the_keychain_through_security) {
  const StandInPrograms programs;
  // Exit status 44 is the Keychain's "no such item".
  programs.add("security", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/arguments\"\nexit 44\n");
  // The script appends its arguments to a file beside itself and exits 44, so ok() with an empty
  // key ring shows that "no such item" is not treated as an error.
  const auto ring = make_native_note_key_store()->key_ring({});
  ASSERT_TRUE(ring.ok()) << ring.error();
  EXPECT_TRUE(ring.value().keys.empty());
  // Two lookups are made in this order, the account ending in -newest first and then the plain
  // one, both under the same service name.
  EXPECT_EQ(programs.read("arguments"),
            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key-newest -w\n"
            "find-generic-password -s app.rackward.rackward -a reinstall-notes-key -w\n");
}

TEST(MacosNativeHttpClient, is_made_without_any_module_to_load) {
  // Only success and a non-null client are checked; making it needs no module loaded at run time.
  const auto client = make_native_http_client({.user_agent = "Rackward-test"});
  ASSERT_TRUE(client.ok()) << client.error();
  EXPECT_NE(client.value(), nullptr);
}

TEST(MacosNativeWindow, is_missing_and_the_start_says_so_on_standard_error) {
  std::ostringstream said;
  // std::cerr's buffer is swapped for a string stream to catch the message, and put back right
  // after the call so later failures print normally.
  auto* const standard_error = std::cerr.rdbuf(said.rdbuf());
  const int status = run_window(WindowOptions{});
  std::cerr.rdbuf(standard_error);
  // The start fails with status 1 and exactly one line pointing to "rackward invoke".
  EXPECT_EQ(status, 1);
  EXPECT_EQ(said.str(), "rackward: this build has no window; run a command with: rackward invoke NAME [JSON]\n");
}

}  // namespace
}  // namespace rackward
