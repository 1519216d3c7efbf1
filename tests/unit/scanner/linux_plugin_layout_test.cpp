// The default scan of Linux plug-in folders laid out as Debian's plug-in packages install them:
// shared objects named with their format, suites that lay their shared code beside thin plug-ins,
// a VST built as a folder, one folder linked from two roots, CLAP files and folders, a VST3 suite
// whose module information the VST3 SDK wrote, and LV2 bundles. The shared objects are built from C with the
// tests and read, never loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bundle_fixtures.hpp"
#include "platform/linux/linux_plugin_folders.hpp"
#include "scanner/plugin_file.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using test_support::write_file;

constexpr std::string_view test_catalogue = R"([
  {"display_name": "Vienna Symphonic Library", "domain": "vsl.co.at", "download_url": "",
   "aliases": ["Vienna Symphonic Library", "vsl"]}
])";

const PluginFormat& linux_form(std::string_view extension) {
  static const auto folders = linux_plugin_folders({});
  return std::find_if(folders.default_folders.begin(), folders.default_folders.end(),
                      [&](const DefaultPluginFolder& folder) { return folder.format.extension == extension; })
      ->format;
}

void copy_to(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to);
}

// The VST3 module information of a suite of many plug-ins, as the VST3 SDK writes it: the maker
// under "Factory Info", a comma after every last element.
std::string suite_module_information(int classes) {
  std::string text = R"({
  "Name": "lsp-plugins",
  "Version": "1.2.21",
  "Factory Info": {
    "Vendor": "LSP VST3",
    "URL": "https://lsp-plug.in/",
    "E-Mail": "lsp.plugin@gmail.com",
    "Flags": {
      "Unicode": true,
    },
  },
  "Classes": [
)";
  for (int index = 0; index < classes; ++index) {
    text += R"(    {"CID": ")" + std::to_string(index) + R"(", "Category": "Audio Module Class", "Name": "Plug-in )" +
            std::to_string(index) + R"(", "Vendor": "LSP VST3", "Version": "1.0.)" + std::to_string(index) +
            R"(", "Sub Categories": ["Fx", "Mono",], "Snapshots": [],},
)";
  }
  return text + "  ],\n}\n";
}

class LinuxLayoutTest : public ::testing::Test {
 protected:
  LinuxLayoutTest()
      : catalogue_([this] {
          CatalogueSearchPlaces places;
          places.cache_file = catalogue_folder_.path() / "vendor_aliases.json";
          return places;
        }) {
    write_file(catalogue_folder_.path() / "vendor_aliases.json", test_catalogue);
  }

  [[nodiscard]] fs::path lib() const { return tree_.path() / "usr" / "lib"; }

  // The Linux forms with their default folders inside the tree. The tree stands in for the root
  // of the disk; as the home folder, its own folders are no vendor evidence either.
  std::vector<Plugin> scan_default_folders() {
    PluginFolders folders{linux_plugin_folders({}).formats, {}, tree_.path().string()};
    folders.default_folders = {
        {(lib() / "vst3").string(), linux_form(".vst3")}, {(lib() / "vst").string(), linux_form(".so")},
        {(lib() / "lxvst").string(), linux_form(".so")},  {(lib() / "vst").string(), linux_form(".vst")},
        {(lib() / "lxvst").string(), linux_form(".vst")}, {(lib() / "clap").string(), linux_form(".clap")},
        {(lib() / "lv2").string(), linux_form(".lv2")},
    };
    return scan_plugins({}, folders, catalogue_, "https://search.example/search");
  }

  // "FORMAT name path-below-the-tree" per record.
  std::vector<std::string> lines_of(const std::vector<Plugin>& plugins) const {
    std::vector<std::string> lines;
    for (const auto& plugin : plugins) {
      lines.push_back(plugin.format + " " + plugin.name + " " + plugin.path.substr(tree_.path().string().size() + 1));
    }
    return lines;
  }

 private:
  test_support::TemporaryFolder tree_;
  test_support::TemporaryFolder catalogue_folder_;
  VendorCatalogueCache catalogue_;
};

TEST_F(LinuxLayoutTest, the_default_scan_lists_each_installed_plugin_once_under_its_own_name) {
  const fs::path plugin = RACKWARD_FIXTURE_VST_PLUGIN;
  const fs::path shared_code = RACKWARD_FIXTURE_SUITE_SHARED_CODE;
  copy_to(plugin, lib() / "vst" / "DragonflyHallReverb-vst.so");
  copy_to(plugin, lib() / "vst" / "amsynth_vst.so");
  copy_to(plugin, lib() / "vst" / "lsp-plugins" / "gate-mono.so");
  copy_to(shared_code, lib() / "vst" / "lsp-plugins" / "lsp-plugins-vst2-1.2.5.so");
  copy_to(plugin, lib() / "vst" / "ProM.vst" / "ProM.so");
  write_file(lib() / "vst" / "Notes.vst" / "readme.txt", "a folder without a shared object");
  write_file(lib() / "vst" / "Tape Deck.so", "not ELF: listed as it always was");
  copy_to(plugin, lib() / "lxvst" / "DragonflyRoomReverb-vst.so");
  // One folder of a suite, linked from both VST roots.
  copy_to(plugin, lib() / "x86_64-linux-gnu" / "iem-plugin-suite" / "vst" / "libFdnReverb.so");
  fs::create_directory_symlink("../x86_64-linux-gnu/iem-plugin-suite/vst", lib() / "vst" / "iem.at");
  fs::create_directory_symlink("../x86_64-linux-gnu/iem-plugin-suite/vst", lib() / "lxvst" / "iem.at");
  write_file(lib() / "vst3" / "lsp-plugins.vst3" / "Contents" / "x86_64-linux" / "lsp-plugins.so", "vst3 module");
  write_file(lib() / "vst3" / "lsp-plugins.vst3" / "Contents" / "Resources" / "moduleinfo.json",
             suite_module_information(120));
  copy_to(plugin, lib() / "clap" / "ZamEQ2.clap");
  copy_to(plugin, lib() / "clap" / "Surge XT.clap" / "Surge XT.so");
  // An LV2 bundle whose shared object exports no VST entry point, and one of presets only.
  write_file(lib() / "lv2" / "ZamComp.lv2" / "manifest.ttl",
             "<urn:zamaudio:ZamComp> a <http://lv2plug.in/ns/lv2core#Plugin> ;\n"
             "  <http://lv2plug.in/ns/lv2core#binary> <ZamComp_dsp.so> .\n");
  copy_to(shared_code, lib() / "lv2" / "ZamComp.lv2" / "ZamComp_dsp.so");
  write_file(lib() / "lv2" / "ZamComp Presets.lv2" / "manifest.ttl",
             "<urn:preset:soft> a <http://lv2plug.in/ns/ext/presets#Preset> .\n");

  const auto plugins = scan_default_folders();
  auto lines = lines_of(plugins);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "CLAP Surge XT usr/lib/clap/Surge XT.clap",
                       "CLAP ZamEQ2 usr/lib/clap/ZamEQ2.clap",
                       "LV2 ZamComp usr/lib/lv2/ZamComp.lv2",
                       "VST DragonflyHallReverb usr/lib/vst/DragonflyHallReverb-vst.so",
                       "VST DragonflyRoomReverb usr/lib/lxvst/DragonflyRoomReverb-vst.so",
                       "VST FdnReverb usr/lib/vst/iem.at/libFdnReverb.so",
                       "VST ProM usr/lib/vst/ProM.vst",
                       "VST Tape Deck usr/lib/vst/Tape Deck.so",
                       "VST amsynth usr/lib/vst/amsynth_vst.so",
                       "VST gate-mono usr/lib/vst/lsp-plugins/gate-mono.so",
                       "VST3 lsp-plugins usr/lib/vst3/lsp-plugins.vst3",
                   }));

  // No system folder's name is evidence; a maker's folder, or the name of the link to it, is.
  const std::map<std::string, std::string> maker_folders{{"gate-mono", "lsp-plugins"}, {"FdnReverb", "iem.at"}};
  for (const auto& record : plugins) {
    const auto found = maker_folders.find(record.name);
    const auto expected = "install_path: " + (found == maker_folders.end() ? "/" : found->second);
    EXPECT_NE(std::find(record.vendor_sources.begin(), record.vendor_sources.end(), expected),
              record.vendor_sources.end())
        << record.path;
    EXPECT_NE(record.vendor, "Vienna Symphonic Library") << record.path;
  }

  const auto suite =
      std::find_if(plugins.begin(), plugins.end(), [](const Plugin& record) { return record.format == "VST3"; });
  ASSERT_NE(suite, plugins.end());
  EXPECT_EQ(suite->raw_vendor, "LSP VST3");
  EXPECT_EQ(suite->vendor, "LSP VST3");
  EXPECT_EQ(suite->vendor_domain, "lsp-plug.in");
  EXPECT_EQ(suite->version, "1.2.21");
}

TEST_F(LinuxLayoutTest, a_plugin_file_reached_again_through_a_link_keeps_the_path_found_first) {
  const fs::path plugin = RACKWARD_FIXTURE_VST_PLUGIN;
  copy_to(plugin, lib() / "vst" / "Echo.so");
  fs::create_symlink("Echo.so", lib() / "vst" / "Echo Alias.so");
  fs::create_directory_symlink(lib() / "vst", lib() / "lxvst");

  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(lib() / "vst")) listed.push_back(entry.path().filename().string());
  const auto first =
      listed.front() == "Echo.so" ? "VST Echo usr/lib/vst/Echo.so" : "VST Echo Alias usr/lib/vst/Echo Alias.so";
  EXPECT_EQ(lines_of(scan_default_folders()), (std::vector<std::string>{first}));
}

TEST(LinuxPluginFile, a_shared_object_is_a_vst_plugin_unless_it_is_elf_without_an_entry_point) {
  const test_support::TemporaryFolder folder;
  write_file(folder.path() / "Notes.so", "not a shared object");
  const std::pair<std::string, bool> cases[] = {
      {RACKWARD_FIXTURE_VST_PLUGIN, true},
      {RACKWARD_FIXTURE_SUITE_SHARED_CODE, false},
      {(folder.path() / "Notes.so").string(), true},
      {(folder.path() / "Missing.so").string(), true},
  };
  for (const auto& [path, is_plugin] : cases) {
    EXPECT_EQ(examine_plugin_file(path, linux_form(".so")).is_plugin, is_plugin) << path;
  }
}

}  // namespace
}  // namespace rackward
