// The plug-in folders of each platform: the macOS five, and the Linux folders with and without the
// hosts' path variables.
#include "platform/plugin_folders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// The Linux default folders: each VST folder serves both forms of a VST, the shared objects and
// the folders that hold one, in that order.
Lines linux_lines(const Lines& vst3, const Lines& vst, const Lines& clap, const Lines& lv2) {
  Lines lines;
  for (const auto& folder : vst3) lines.push_back("VST3 .vst3 " + folder);
  // Every ".so" line comes before any ".vst" line; they are not interleaved per folder. For
  // example, vst = {a, b} gives "VST .so a", "VST .so b", "VST .vst a", "VST .vst b".
  for (const auto* ending : {".so", ".vst"}) {
    for (const auto& folder : vst) lines.push_back(std::string("VST ") + ending + " " + folder);
  }
  // CLAP and LV2 follow the VST lines. No AU or AAX lines are built because the expected Linux
  // lists have no default folders for them.
  for (const auto& folder : clap) lines.push_back("CLAP .clap " + folder);
  for (const auto& folder : lv2) lines.push_back("LV2 .lv2 " + folder);
  return lines;
}

// "FORMAT ending folder" per default folder, in order.
Lines form_lines(const PluginFolders& folders) {
  Lines lines;
  for (const auto& folder : folders.default_folders) {
    // The extension is part of each line because the two VST forms share the same folders and
    // would otherwise give identical lines.
    lines.push_back(std::string(folder.format.name) + " " + std::string(folder.format.extension) + " " + folder.folder);
  }
  return lines;
}

// Lists every entry of formats, including formats that have no default folder (AU and AAX on
// Linux), so the list is longer than the folder list.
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
  // Streaming the name means a failing format says which one it was.
  for (const auto& format : folders.formats) EXPECT_TRUE(format.folders_not_entered.empty()) << format.name;
}

TEST(LinuxPluginFolders, add_shared_object_vsts_to_the_bundle_forms_and_leave_the_bundles_of_others_alone) {
  const auto folders = linux_plugin_folders({});
  // The indexes used below (1 for ".so", 2 for ".vst") rest on this order.
  EXPECT_EQ(format_lines(folders),
            (Lines{"VST3 .vst3", "VST .so", "VST .vst", "AU .component", "CLAP .clap", "AAX .aaxplugin", "LV2 .lv2"}));
  // The shared-object form does not enter any bundle, ".vst" ones included, so ".vst" bundles are
  // left to the form at index 2.
  EXPECT_EQ(folders.formats[1].folders_not_entered,
            (std::vector<std::string_view>{".vst3", ".clap", ".lv2", ".vst", ".component", ".aaxplugin"}));
  EXPECT_EQ(folders.formats[1].contents, PluginContents::vst_entry_point);
  // A folder added by the user takes every ".vst" bundle, as on a Mac; the VST folders only those
  // holding a shared object.
  EXPECT_EQ(folders.formats[2].contents, PluginContents::anything);
  // The default folders carry their own copy of the ".vst" form. That copy differs from
  // formats[2]: it enters ".vst" folders but takes only those with a shared object inside.
  const auto vst_folder_form =
      std::find_if(folders.default_folders.begin(), folders.default_folders.end(),
                   [](const DefaultPluginFolder& folder) { return folder.format.extension == ".vst"; });
  // ASSERT stops the test here, so the end iterator is never dereferenced below.
  ASSERT_NE(vst_folder_form, folders.default_folders.end());
  EXPECT_EQ(vst_folder_form->format.contents, PluginContents::shared_object_inside);
  EXPECT_EQ(vst_folder_form->format.folders_not_entered,
            (std::vector<std::string_view>{".vst3", ".clap", ".lv2", ".component", ".aaxplugin"}));
}

// The description is streamed on failure to name the case.
struct LinuxFoldersCase {
  const char* description;
  LinuxUserEnvironment environment;
  Lines expected;
};

TEST(LinuxPluginFolders, come_per_format_as_system_home_and_variable_folders_each_once) {
  // Per format the order is fixed: system folders, then home folders, then folders from the
  // variables. For VST, the vst system and home folders come before the lxvst ones, as in
  // "/usr/lib/vst", "/usr/local/lib/vst", home ".vst", "/usr/lib/lxvst". Home folders appear only
  // when a home is given.
  const LinuxFoldersCase cases[] = {
      {"no home and no variables",
       {},
       linux_lines({"/usr/lib/vst3", "/usr/local/lib/vst3"},
                   {"/usr/lib/vst", "/usr/local/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/lxvst"},
                   {"/usr/lib/clap", "/usr/local/lib/clap"}, {"/usr/lib/lv2", "/usr/local/lib/lv2"})},
      {"a home and no variables",
       {.home = "/home/ann"},
       linux_lines({"/usr/lib/vst3", "/usr/local/lib/vst3", "/home/ann/.vst3"},
                   {"/usr/lib/vst", "/usr/local/lib/vst", "/home/ann/.vst", "/usr/lib/lxvst", "/usr/local/lib/lxvst",
                    "/home/ann/.lxvst"},
                   {"/usr/lib/clap", "/usr/local/lib/clap", "/home/ann/.clap"},
                   {"/usr/lib/lv2", "/usr/local/lib/lv2", "/home/ann/.lv2"})},
      {"every variable, with repeats of fixed folders, of each other and of one folder in another format",
       {.home = "/home/ann",
        .vst3_path = "/opt/vst3:/usr/lib/vst3/:/home/ann/.clap",
        .vst_path = "/opt/vst::/usr/lib//lxvst:relative/vst:/opt/shared",
        .lxvst_path = "/opt/shared/:/opt/lxvst",
        .clap_path = "/home/ann/.clap:/opt/clap:",
        .lv2_path = "/home/ann/.lv2:/opt/lv2/:relative/lv2:/usr/lib/lv2"},
       linux_lines({"/usr/lib/vst3", "/usr/local/lib/vst3", "/home/ann/.vst3", "/opt/vst3", "/home/ann/.clap"},
                   {"/usr/lib/vst", "/usr/local/lib/vst", "/home/ann/.vst", "/usr/lib/lxvst", "/usr/local/lib/lxvst",
                    "/home/ann/.lxvst", "/opt/vst", "/opt/shared", "/opt/lxvst"},
                   {"/usr/lib/clap", "/usr/local/lib/clap", "/home/ann/.clap", "/opt/clap"},
                   {"/usr/lib/lv2", "/usr/local/lib/lv2", "/home/ann/.lv2", "/opt/lv2"})},
  };
  // In the third case, "/usr/lib/vst3/" and "/usr/lib//lxvst" match fixed folders once their
  // slashes are normalised, so they are dropped. Empty and relative entries are skipped.
  // "/opt/shared/" in the lxvst variable repeats "/opt/shared" from the vst variable, because both
  // feed one VST list. The home ".clap" stays in VST3 because repeats count only within a format.
  for (const auto& [description, environment, expected] : cases) {
    EXPECT_EQ(form_lines(linux_plugin_folders(environment)), expected) << description;
  }
  // home_folder echoes the home from the environment and is empty when none is given.
  EXPECT_EQ(linux_plugin_folders({.home = "/home/ann"}).home_folder, "/home/ann");
  EXPECT_EQ(linux_plugin_folders({}).home_folder, "");
}

TEST(LinuxPluginFolders, leave_out_a_folder_linked_to_one_listed_before_it_for_the_same_form) {
  // Real folders are needed because telling that one folder links to another takes the file
  // system.
  const TemporaryFolder root;
  std::filesystem::create_directories(root.path() / "vst");
  // "lxvst" is a symbolic link that resolves to "vst".
  std::filesystem::create_directory_symlink(root.path() / "vst", root.path() / "lxvst");
  const auto formats = linux_plugin_folders({}).formats;
  const auto& vst = formats[1];
  const auto& vst_bundle = formats[2];
  const auto& clap = formats[4];
  const auto folder = [&](const char* name) { return (root.path() / name).string(); };
  // The formats come first, then the default folders, each pairing a path with the form it is
  // scanned for.
  const PluginFolders folders{{vst, vst_bundle, clap},
                              {{folder("vst"), vst},
                               {folder("lxvst"), vst},
                               {folder("missing"), vst},
                               {folder("missing"), vst},
                               {folder("lxvst"), vst_bundle},
                               {folder("lxvst"), clap}}};
  // "lxvst" for the ".so" form is dropped because it links to "vst", listed earlier for that form.
  // Both "missing" entries stay: a folder that does not exist is kept, even when repeated. "lxvst"
  // stays for the ".vst" form and for CLAP, since repeats count only within one form. Order is
  // preserved.
  EXPECT_EQ(form_lines(without_linked_repeats(folders)),
            (Lines{"VST .so " + folder("vst"), "VST .so " + folder("missing"), "VST .so " + folder("missing"),
                   "VST .vst " + folder("lxvst"), "CLAP .clap " + folder("lxvst")}));
}

}  // namespace
}  // namespace rackward
