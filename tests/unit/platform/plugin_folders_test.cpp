// The plug-in folders of each platform: the macOS five, and the Linux folders with and without the
// hosts' path variables.
#include "platform/plugin_folders.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/linux_plugin_folders.hpp"
#include "platform/macos/macos_folders.hpp"
#include "support/temporary_folder.hpp"

namespace rackward {
namespace {

using Lines = std::vector<std::string>;
using test_support::TemporaryFolder;

// "FORMAT folder" per default folder, in order.
Lines folder_lines(const PluginFolders& folders) {
  Lines lines;
  for (const auto& folder : folders.default_folders)
    lines.push_back(std::string(folder.format.name) + " " + folder.folder);
  return lines;
}

Lines format_lines(const PluginFolders& folders) {
  Lines lines;
  for (const auto& format : folders.formats)
    lines.push_back(std::string(format.name) + " " + std::string(format.extension));
  return lines;
}

TEST(MacosPluginFolders, are_the_five_system_folders_in_format_order) {
  const auto folders = macos_plugin_folders();
  EXPECT_EQ(folder_lines(folders), (Lines{
                                       "VST3 /Library/Audio/Plug-Ins/VST3",
                                       "VST /Library/Audio/Plug-Ins/VST",
                                       "AU /Library/Audio/Plug-Ins/Components",
                                       "CLAP /Library/Audio/Plug-Ins/CLAP",
                                       "AAX /Library/Application Support/Avid/Audio/Plug-Ins",
                                   }));
  EXPECT_EQ(format_lines(folders), (Lines{"VST3 .vst3", "VST .vst", "AU .component", "CLAP .clap", "AAX .aaxplugin"}));
  for (const auto& format : folders.formats) EXPECT_TRUE(format.folders_not_entered.empty()) << format.name;
}

TEST(LinuxPluginFolders, add_shared_object_vsts_to_the_bundle_forms_and_leave_the_bundles_of_others_alone) {
  const auto folders = linux_plugin_folders({});
  EXPECT_EQ(format_lines(folders),
            (Lines{"VST3 .vst3", "VST .so", "VST .vst", "AU .component", "CLAP .clap", "AAX .aaxplugin", "LV2 .lv2"}));
  EXPECT_EQ(folders.formats[1].folders_not_entered,
            (std::vector<std::string_view>{".vst3", ".clap", ".lv2", ".vst", ".component", ".aaxplugin"}));
}

struct LinuxFoldersCase {
  const char* description;
  LinuxUserEnvironment environment;
  Lines expected;
};

TEST(LinuxPluginFolders, come_per_format_as_system_home_and_variable_folders_each_once) {
  const Lines system_only{
      "VST3 /usr/lib/vst3", "VST3 /usr/local/lib/vst3", "VST /usr/lib/vst",   "VST /usr/local/lib/vst",
      "VST /usr/lib/lxvst", "VST /usr/local/lib/lxvst", "CLAP /usr/lib/clap", "CLAP /usr/local/lib/clap",
      "LV2 /usr/lib/lv2",   "LV2 /usr/local/lib/lv2",
  };
  const LinuxFoldersCase cases[] = {
      {"no home and no variables", {}, system_only},
      {"a home and no variables",
       {.home = "/home/ann"},
       {"VST3 /usr/lib/vst3", "VST3 /usr/local/lib/vst3", "VST3 /home/ann/.vst3", "VST /usr/lib/vst",
        "VST /usr/local/lib/vst", "VST /home/ann/.vst", "VST /usr/lib/lxvst", "VST /usr/local/lib/lxvst",
        "VST /home/ann/.lxvst", "CLAP /usr/lib/clap", "CLAP /usr/local/lib/clap", "CLAP /home/ann/.clap",
        "LV2 /usr/lib/lv2", "LV2 /usr/local/lib/lv2", "LV2 /home/ann/.lv2"}},
      {"every variable, with repeats of fixed folders, of each other and of one folder in another format",
       {.home = "/home/ann",
        .vst3_path = "/opt/vst3:/usr/lib/vst3/:/home/ann/.clap",
        .vst_path = "/opt/vst::/usr/lib//lxvst:relative/vst:/opt/shared",
        .lxvst_path = "/opt/shared/:/opt/lxvst",
        .clap_path = "/home/ann/.clap:/opt/clap:",
        .lv2_path = "/home/ann/.lv2:/opt/lv2/:relative/lv2:/usr/lib/lv2"},
       {"VST3 /usr/lib/vst3",     "VST3 /usr/local/lib/vst3",
        "VST3 /home/ann/.vst3",   "VST3 /opt/vst3",
        "VST3 /home/ann/.clap",   "VST /usr/lib/vst",
        "VST /usr/local/lib/vst", "VST /home/ann/.vst",
        "VST /usr/lib/lxvst",     "VST /usr/local/lib/lxvst",
        "VST /home/ann/.lxvst",   "VST /opt/vst",
        "VST /opt/shared",        "VST /opt/lxvst",
        "CLAP /usr/lib/clap",     "CLAP /usr/local/lib/clap",
        "CLAP /home/ann/.clap",   "CLAP /opt/clap",
        "LV2 /usr/lib/lv2",       "LV2 /usr/local/lib/lv2",
        "LV2 /home/ann/.lv2",     "LV2 /opt/lv2"}},
  };
  for (const auto& [description, environment, expected] : cases) {
    EXPECT_EQ(folder_lines(linux_plugin_folders(environment)), expected) << description;
  }
}

TEST(LinuxPluginFolders, leave_out_a_folder_linked_to_one_listed_before_it_for_the_same_format) {
  const TemporaryFolder root;
  std::filesystem::create_directories(root.path() / "vst");
  std::filesystem::create_directory_symlink(root.path() / "vst", root.path() / "lxvst");
  const auto vst = linux_plugin_folders({}).formats[1];
  const auto clap = linux_plugin_folders({}).formats[4];
  const auto folder = [&](const char* name) { return (root.path() / name).string(); };
  const PluginFolders folders{{vst, clap},
                              {{folder("vst"), vst},
                               {folder("lxvst"), vst},
                               {folder("missing"), vst},
                               {folder("missing"), vst},
                               {folder("lxvst"), clap}}};
  EXPECT_EQ(folder_lines(without_linked_repeats(folders)),
            (Lines{"VST " + folder("vst"), "VST " + folder("missing"), "VST " + folder("missing"),
                   "CLAP " + folder("lxvst")}));
}

}  // namespace
}  // namespace rackward
