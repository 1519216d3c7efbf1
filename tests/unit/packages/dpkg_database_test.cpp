// dpkg's database in a temporary folder: the status file, the packages' file lists and their
// copyright files, as dpkg and Debian's packages lay them out.
#include "packages/dpkg_database.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryFolder;
using test_support::write_file;

const std::vector<std::string> plugin_endings{".lv2", "/manifest.ttl", ".so", ".vst3"};

class DpkgDatabaseTest : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path admin() const { return folder_.path() / "var" / "lib" / "dpkg"; }
  [[nodiscard]] fs::path doc() const { return folder_.path() / "usr" / "share" / "doc"; }
  [[nodiscard]] fs::path root() const { return folder_.path() / "root"; }

  // A package's paragraph in the status file and its file list, named as dpkg names it.
  void install(const std::string& name, const std::string& fields, const std::vector<std::string>& paths,
               const std::string& list_name = "") {
    // The status file is rewritten whole on each call with every paragraph so far, so packages
    // from several install calls accumulate. Each paragraph carries a multi-line Description with
    // a lone " ." line and ends with a blank line, which the reader has to get past.
    status_ += "Package: " + name + "\n" + fields + "Maintainer: Debian Multimedia Maintainers <debian@example.org>\n" +
               "Description: audio plug-ins\n some plug-ins\n .\n more text\n\n";
    write_file(admin() / "status", status_);
    // Every list opens with /., /usr and /usr/lib as dpkg lists do; none has a plugin ending, so
    // they are not expected to gain an owner.
    std::string list = "/.\n/usr\n/usr/lib\n";
    for (const auto& path : paths) list += path + "\n";
    // A list can be named apart from the status paragraph, for dpkg's name:architecture lists; the
    // default uses the package name.
    write_file(admin() / "info" / ((list_name.empty() ? name : list_name) + ".list"), list);
  }

  // Each lookup builds a new DpkgDatabase and reads every list again, so it sees all install calls
  // made before it in the test.
  [[nodiscard]] std::optional<InstalledPackage> owner_of(const std::string& path) {
    DpkgDatabase database({admin(), doc()});
    return database.read_owners(plugin_endings)->owner_of(path);
  }

  // Maps no owner to "(none)" so EXPECT_EQ compares plain strings and prints which path lost or
  // gained an owner.
  [[nodiscard]] std::string owner_name(const std::string& path) {
    const auto owner = owner_of(path);
    return owner ? owner->name : "(none)";
  }

 private:
  // Lives for one test and takes the whole tree with it; status_ holds the text last written to
  // the status file.
  TemporaryFolder folder_;
  std::string status_;
};

// The status of a fully installed package; other tests pair it with other states to show which
// ones are kept.
constexpr const char* installed = "Status: install ok installed\n";

TEST_F(DpkgDatabaseTest, names_the_package_of_a_plugin_with_its_upstream_version_maker_and_home_page) {
  install("x42-plugins", std::string(installed) + "Version: 1:20221119-1+b1\nHomepage: https://x42-plugins.com/\n",
          {"/usr/lib/lv2", "/usr/lib/lv2/tuna.lv2", "/usr/lib/lv2/tuna.lv2/manifest.ttl",
           "/usr/lib/lv2/tuna.lv2/tuna.so", "/usr/share/doc/x42-plugins/copyright"});
  write_file(doc() / "x42-plugins" / "copyright",
             "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
             "Upstream-Name: X42-plugins\nUpstream-Contact: Robin Gareus <robin@gareus.org>\n");

  // The .lv2 folder itself is looked up, and below it the manifest and the shared object get the
  // same owner.
  const auto owner = owner_of("/usr/lib/lv2/tuna.lv2");
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->name, "x42-plugins");
  EXPECT_EQ(owner->upstream_version, "20221119");
  EXPECT_EQ(owner->upstream_maker, "Robin Gareus");
  EXPECT_EQ(owner->homepage, "https://x42-plugins.com/");
  EXPECT_EQ(owner_name("/usr/lib/lv2/tuna.lv2/manifest.ttl"), "x42-plugins");
  EXPECT_EQ(owner_name("/usr/lib/lv2/tuna.lv2/tuna.so"), "x42-plugins");
}

// The outcomes show that a half-installed package whose wanted state is install keeps its plugin,
// while a package marked deinstall with only config files left owns nothing.
TEST_F(DpkgDatabaseTest, keeps_only_the_paths_that_end_as_a_plugin_can_and_only_installed_packages) {
  install("x42-plugins", std::string(installed) + "Version: 1-1\n",
          {"/usr/lib/lv2/tuna.lv2", "/usr/share/doc/x42-plugins/copyright", "/usr/lib/lv2/tuna.lv2/tuna.ttl"});
  install("removed-plugins", "Status: deinstall ok config-files\nVersion: 1-1\n", {"/usr/lib/lv2/gone.lv2"});
  install("half-plugins", "Status: install reinstreq half-installed\nVersion: 1-1\n", {"/usr/lib/lv2/half.lv2"});
  // A list that the status file does not know (left behind by hand) owns nothing.
  write_file(admin() / "info" / "stale-plugins.list", "/usr/lib/lv2/stale.lv2\n");
  // A list whose name is no package name is not read.
  write_file(admin() / "info" / "Bad_Name.list", "/usr/lib/lv2/bad.lv2\n");

  EXPECT_EQ(owner_name("/usr/lib/lv2/tuna.lv2"), "x42-plugins");
  // Both paths are listed by an installed package but lack every plugin ending, so they are not
  // kept.
  EXPECT_EQ(owner_name("/usr/share/doc/x42-plugins/copyright"), "(none)");
  EXPECT_EQ(owner_name("/usr/lib/lv2/tuna.lv2/tuna.ttl"), "(none)");
  EXPECT_EQ(owner_name("/usr/lib/lv2/gone.lv2"), "(none)");
  EXPECT_EQ(owner_name("/usr/lib/lv2/half.lv2"), "half-plugins");
  EXPECT_EQ(owner_name("/usr/lib/lv2/stale.lv2"), "(none)");
  EXPECT_EQ(owner_name("/usr/lib/lv2/bad.lv2"), "(none)");
  // A plugin-like path that no list names has no owner.
  EXPECT_EQ(owner_name("/usr/lib/lv2/other.lv2"), "(none)");
}

// The list file carries the ":amd64" suffix as dpkg writes it for a Multi-Arch: same package, yet
// the owner is named by the package name alone.
TEST_F(DpkgDatabaseTest, a_package_of_several_architectures_is_named_without_its_architecture) {
  install("libecho-plugins", std::string(installed) + "Architecture: amd64\nMulti-Arch: same\nVersion: 2.0-1\n",
          {"/usr/lib/x86_64-linux-gnu/vst3/Echo.vst3"}, "libecho-plugins:amd64");
  EXPECT_EQ(owner_name("/usr/lib/x86_64-linux-gnu/vst3/Echo.vst3"), "libecho-plugins");
}

TEST_F(DpkgDatabaseTest, a_folder_listed_by_several_packages_goes_to_the_first_by_name_and_a_file_to_its_own) {
  install("zyn-presets", std::string(installed) + "Version: 1-1\n",
          {"/usr/lib/lv2/zyn.lv2", "/usr/lib/lv2/zyn.lv2/presets.ttl"});
  install("zyn-lv2", std::string(installed) + "Version: 1-1\n",
          {"/usr/lib/lv2/zyn.lv2", "/usr/lib/lv2/zyn.lv2/manifest.ttl", "/usr/lib/lv2/zyn.lv2/zyn.so"});
  // Both packages list zyn.lv2, and zyn-lv2 wins it although zyn-presets was installed first,
  // because "zyn-lv2" sorts before "zyn-presets"; manifest.ttl is listed only by zyn-lv2.
  EXPECT_EQ(owner_name("/usr/lib/lv2/zyn.lv2"), "zyn-lv2");
  EXPECT_EQ(owner_name("/usr/lib/lv2/zyn.lv2/manifest.ttl"), "zyn-lv2");
}

TEST_F(DpkgDatabaseTest, a_plugin_is_found_through_symbolic_links_on_either_side) {
  // The package lists the real folder; the scan walks a link to it.
  fs::create_directories(root() / "usr" / "lib" / "x86_64-linux-gnu" / "lv2" / "Room.lv2");
  // lv2-link points at the real lv2 folder, so Room.lv2 is asked for through the link but listed
  // by its real path.
  fs::create_directory_symlink(root() / "usr" / "lib" / "x86_64-linux-gnu" / "lv2", root() / "lv2-link");
  // The package lists a path through a linked folder (as /lib is /usr/lib); the scan walks the real one.
  fs::create_directories(root() / "usr" / "lib" / "vst3" / "Hall.vst3");
  // lib points at usr/lib, so Hall.vst3 is listed through the link and asked for by both its real
  // and its linked path.
  fs::create_directory_symlink(root() / "usr" / "lib", root() / "lib");
  install("room-plugins", std::string(installed) + "Version: 1-1\n",
          {(root() / "usr" / "lib" / "x86_64-linux-gnu" / "lv2" / "Room.lv2").string()});
  install("hall-plugins", std::string(installed) + "Version: 1-1\n",
          {(root() / "lib" / "vst3" / "Hall.vst3").string()});

  // All three lookups are expected to reach the listed package, so a path and a listed path must
  // match after links on either side are resolved.
  EXPECT_EQ(owner_name((root() / "lv2-link" / "Room.lv2").string()), "room-plugins");
  EXPECT_EQ(owner_name((root() / "usr" / "lib" / "vst3" / "Hall.vst3").string()), "hall-plugins");
  EXPECT_EQ(owner_name((root() / "lib" / "vst3" / "Hall.vst3").string()), "hall-plugins");
}

TEST_F(DpkgDatabaseTest, a_package_without_copyright_file_or_home_page_still_owns_its_plugins) {
  install("bare-plugins", std::string(installed) + "Version: 0.9-2\n", {"/usr/lib/lv2/bare.lv2"});
  const auto owner = owner_of("/usr/lib/lv2/bare.lv2");
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->upstream_maker, "");
  EXPECT_EQ(owner->homepage, "");
  EXPECT_EQ(owner->upstream_version, "0.9");
}

// 300 packages each list their own folder plus one shared folder. Each own folder must map back to
// its package, and the shared one must go to plugins-0, which sorts first by name.
TEST_F(DpkgDatabaseTest, the_lists_of_hundreds_of_packages_read_on_several_threads_each_give_their_owner) {
  constexpr int packages = 300;
  for (int index = 0; index < packages; ++index) {
    const auto number = std::to_string(index);
    install("plugins-" + number, std::string(installed) + "Version: 1-1\n",
            {"/usr/lib/lv2/plugin-" + number + ".lv2", "/usr/lib/lv2/shared.lv2"});
  }
  // A single read serves all 300 lookups here, unlike owner_of in the fixture, which rereads for
  // each.
  DpkgDatabase database({admin(), doc()});
  const auto owners = database.read_owners(plugin_endings);
  for (int index = 0; index < packages; ++index) {
    const auto number = std::to_string(index);
    const auto owner = owners->owner_of("/usr/lib/lv2/plugin-" + number + ".lv2");
    EXPECT_EQ(owner ? owner->name : "(none)", "plugins-" + number);
  }
  // value_or with an empty InstalledPackage turns a missing owner into an empty name, so a miss
  // fails the comparison.
  EXPECT_EQ(owners->owner_of("/usr/lib/lv2/shared.lv2").value_or(InstalledPackage{}).name, "plugins-0");
}

// Only a list is written and no status file exists, so the list alone gives no owner.
TEST_F(DpkgDatabaseTest, a_computer_without_dpkg_owns_nothing) {
  write_file(admin() / "info" / "x42-plugins.list", "/usr/lib/lv2/tuna.lv2\n");
  EXPECT_EQ(owner_name("/usr/lib/lv2/tuna.lv2"), "(none)");
}

}  // namespace
}  // namespace rackward
