// The application's folders: XDG folders on Linux, the user's Library on macOS, and the move of
// the files that earlier Linux builds kept under ~/Library.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/linux_application_folders.hpp"
#include "platform/macos/macos_folders.hpp"
#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TemporaryFolder;
using test_support::write_file;
using Folder = std::optional<fs::path>;

// One row: a label, the environment to resolve from, and the expected data and cache folders,
// nullopt when none can be made.
struct LinuxFolderCase {
  const char* description;
  LinuxUserEnvironment environment;
  Folder data;
  Folder cache;
};

// An XDG variable is used only when absolute; "data" and "~/.cache" fall back below home. Without
// home the absolute variables still serve, and with nothing at all both folders are nullopt.
TEST(LinuxApplicationFolders, follow_the_xdg_variables_and_fall_back_below_home) {
  const LinuxFolderCase cases[] = {
      {"home only", {.home = "/home/ann"}, "/home/ann/.local/share/rackward", "/home/ann/.cache/rackward"},
      {"both variables",
       {.home = "/home/ann", .xdg_data_home = "/data", .xdg_cache_home = "/caches"},
       "/data/rackward",
       "/caches/rackward"},
      {"relative variables are ignored",
       {.home = "/home/ann", .xdg_data_home = "data", .xdg_cache_home = "~/.cache"},
       "/home/ann/.local/share/rackward",
       "/home/ann/.cache/rackward"},
      {"variables without a home",
       {.xdg_data_home = "/data", .xdg_cache_home = "/caches"},
       "/data/rackward",
       "/caches/rackward"},
      {"nothing to go by", {}, std::nullopt, std::nullopt},
  };
  for (const auto& [description, environment, data, cache] : cases) {
    EXPECT_EQ(linux_application_data_folder(environment), data) << description;
    EXPECT_EQ(linux_application_cache_folder(environment), cache) << description;
  }
}

// Home is joined as given: an empty home yields the relative "Library/Application
// Support/Rackward", and only a null pointer gives no folder.
TEST(MacosApplicationFolders, lie_in_the_library_under_home_taken_as_it_is) {
  EXPECT_EQ(macos_application_data_folder("/Users/ann"), Folder("/Users/ann/Library/Application Support/Rackward"));
  EXPECT_EQ(macos_application_cache_folder("/Users/ann"), Folder("/Users/ann/Library/Caches/Rackward"));
  EXPECT_EQ(macos_application_data_folder(""), Folder("Library/Application Support/Rackward"));
  EXPECT_EQ(macos_application_data_folder(nullptr), std::nullopt);
  EXPECT_EQ(macos_application_cache_folder(nullptr), std::nullopt);
}

// A fake home, its earlier Library folder and a new data folder all sit inside one temporary root,
// so the moves never reach the real home.
class EarlierFilesTest : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path root_path() const { return root_.path(); }
  [[nodiscard]] fs::path home() const { return root_.path() / "home"; }
  [[nodiscard]] fs::path earlier() const { return home() / "Library/Application Support/Rackward"; }
  [[nodiscard]] fs::path data() const { return root_.path() / "data/rackward"; }

 private:
  TemporaryFolder root_;
};

TEST_F(EarlierFilesTest, are_moved_into_a_new_private_data_folder_and_the_emptied_library_goes) {
  write_file(earlier() / "vendor_aliases.json", "[catalogue]");
  write_file(earlier() / "vendor_aliases_manifest.json", "{manifest}");
  // Given only a home, the earlier folder is looked for at Library/Application Support/Rackward
  // below it.
  EXPECT_EQ(linux_earlier_data_folder({.home = home().string()}), earlier());

  // After the move both files are in the new folder. The emptied Library chain is removed up to,
  // but not including, home, and the new folder gets owner-only read, write and execute, 0700.
  move_application_files(earlier(), data());
  EXPECT_EQ(read_file(data() / "vendor_aliases.json"), "[catalogue]");
  EXPECT_EQ(read_file(data() / "vendor_aliases_manifest.json"), "{manifest}");
  EXPECT_FALSE(fs::exists(home() / "Library"));
  EXPECT_TRUE(fs::exists(home()));
  EXPECT_EQ(fs::status(data()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(EarlierFilesTest, never_replace_a_newer_file_and_leave_folders_that_still_hold_something) {
  write_file(earlier() / "vendor_aliases.json", "[old]");
  write_file(earlier() / "vendor_aliases_manifest.json", "{old}");
  write_file(home() / "Library/Application Support/Other App/settings", "theirs");
  write_file(data() / "vendor_aliases.json", "[new]");

  // The new folder's copy of vendor_aliases.json wins and the old one stays put; only the
  // manifest, which the new folder lacked, moves, so the earlier folder survives this first call.
  move_application_files(earlier(), data());
  EXPECT_EQ(read_file(data() / "vendor_aliases.json"), "[new]");
  EXPECT_EQ(read_file(data() / "vendor_aliases_manifest.json"), "{old}");
  EXPECT_EQ(read_file(earlier() / "vendor_aliases.json"), "[old]") << "kept, not lost";
  EXPECT_FALSE(fs::exists(earlier() / "vendor_aliases_manifest.json"));

  // Once the leftover file is removed by hand, a second move empties and removes the earlier
  // folder. Library/Application Support stays, because another application's folder in it still
  // holds a file.
  fs::remove(earlier() / "vendor_aliases.json");
  move_application_files(earlier(), data());
  EXPECT_FALSE(fs::exists(earlier()));
  EXPECT_EQ(read_file(home() / "Library/Application Support/Other App/settings"), "theirs");
}

TEST_F(EarlierFilesTest, leave_links_and_folders_where_they_are_and_do_nothing_without_an_earlier_folder) {
  // With no earlier folder the call creates nothing, not even the data folder.
  move_application_files(earlier(), data());
  EXPECT_FALSE(fs::exists(data())) << "nothing to move creates nothing";

  write_file(root_path() / "elsewhere.json", "elsewhere");
  fs::create_directories(earlier() / "sub");
  fs::create_symlink(root_path() / "elsewhere.json", earlier() / "linked.json");
  // The symbolic link and the subfolder both stay where they were and the link is not copied
  // across, so the earlier folder is not emptied.
  move_application_files(earlier(), data());
  EXPECT_TRUE(fs::is_symlink(earlier() / "linked.json"));
  EXPECT_TRUE(fs::is_directory(earlier() / "sub"));
  EXPECT_FALSE(fs::exists(data() / "linked.json"));
}

}  // namespace
}  // namespace rackward
