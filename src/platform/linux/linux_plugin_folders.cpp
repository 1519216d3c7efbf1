// The Linux plug-in folders and formats.
#include "platform/linux/linux_plugin_folders.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace rackward {
namespace {

// A VST plug-in on Linux is a bare shared object, so its walk stays out of the bundles that carry
// shared objects (or any files) of their own: those of the other formats, and LV2 bundles in a
// folder the user added. Suites lay their shared code beside thin plug-ins, so a shared object
// counts only when it exports a VST entry point.
const PluginFormat vst3_format{"VST3", ".vst3"};
const PluginFormat shared_object_vst_format{
    "VST", ".so", {".vst3", ".clap", ".lv2", ".vst", ".component", ".aaxplugin"}, PluginContents::vst_entry_point};
// Some frameworks build a VST on Linux as a folder named like a macOS bundle holding the shared
// object; in the VST folders such a folder is one plug-in. A folder the user adds takes every
// ".vst" bundle instead (bundle_vst_format below).
const PluginFormat shared_object_folder_vst_format{
    "VST", ".vst", {".vst3", ".clap", ".lv2", ".component", ".aaxplugin"}, PluginContents::shared_object_inside};
const PluginFormat clap_format{"CLAP", ".clap"};
// Bundles of the macOS forms are still recognised in a folder the user adds, so that the plug-in
// folders of a Mac's disk can be taken into the inventory from here.
const PluginFormat bundle_vst_format{"VST", ".vst"};
const PluginFormat audio_unit_format{"AU", ".component"};
const PluginFormat aax_format{"AAX", ".aaxplugin"};
// An LV2 plug-in is a bundle folder whose manifest says what it holds.
const PluginFormat lv2_format{"LV2", ".lv2"};

// "/usr/lib/vst3/" and "/usr/lib//vst3" name the same folder as "/usr/lib/vst3". Nothing else is
// rewritten: ".." after a symbolic link does not lead where the text suggests.
std::string folder_form(const std::string& folder) {
  std::string text;
  for (const char character : folder) {
    if (character != '/' || !text.ends_with('/')) text += character;
  }
  if (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text;
}

// Two forms of one format (a VST as a shared object and as a folder) keep their folders apart.
bool is_same_form(const PluginFormat& left, const PluginFormat& right) {
  return left.name == right.name && left.extension == right.extension;
}

class FolderList {
 public:
  FolderList(PluginFolders& folders, const PluginFormat& format) : folders_(folders), format_(format) {}

  void add(const std::string& folder) {
    if (!folder.starts_with('/')) return;
    auto form = folder_form(folder);
    const auto repeated = std::any_of(
        folders_.default_folders.begin(), folders_.default_folders.end(),
        [&](const DefaultPluginFolder& known) { return is_same_form(known.format, format_) && known.folder == form; });
    if (!repeated) folders_.default_folders.push_back({std::move(form), format_});
  }

  void add_below_home(const std::optional<std::string>& home, const char* name) {
    if (home) add(*home + "/" + name);
  }

  // A colon-separated list, as in PATH; empty entries are skipped.
  void add_each(const std::optional<std::string>& list) {
    if (!list) return;
    std::string::size_type start = 0;
    while (start <= list->size()) {
      auto end = list->find(':', start);
      if (end == std::string::npos) end = list->size();
      add(list->substr(start, end - start));
      start = end + 1;
    }
  }

 private:
  PluginFolders& folders_;
  const PluginFormat& format_;
};

}  // namespace

PluginFolders linux_plugin_folders(const LinuxUserEnvironment& environment) {
  PluginFolders folders{{vst3_format, shared_object_vst_format, bundle_vst_format, audio_unit_format, clap_format,
                         aax_format, lv2_format},
                        {},
                        environment.home.value_or("")};

  FolderList vst3(folders, vst3_format);
  vst3.add("/usr/lib/vst3");
  vst3.add("/usr/local/lib/vst3");
  vst3.add_below_home(environment.home, ".vst3");
  vst3.add_each(environment.vst3_path);

  for (const auto* form : {&shared_object_vst_format, &shared_object_folder_vst_format}) {
    FolderList vst(folders, *form);
    vst.add("/usr/lib/vst");
    vst.add("/usr/local/lib/vst");
    vst.add_below_home(environment.home, ".vst");
    vst.add("/usr/lib/lxvst");
    vst.add("/usr/local/lib/lxvst");
    vst.add_below_home(environment.home, ".lxvst");
    vst.add_each(environment.vst_path);
    vst.add_each(environment.lxvst_path);
  }

  FolderList clap(folders, clap_format);
  clap.add("/usr/lib/clap");
  clap.add("/usr/local/lib/clap");
  clap.add_below_home(environment.home, ".clap");
  clap.add_each(environment.clap_path);

  FolderList lv2(folders, lv2_format);
  lv2.add("/usr/lib/lv2");
  lv2.add("/usr/local/lib/lv2");
  lv2.add_below_home(environment.home, ".lv2");
  lv2.add_each(environment.lv2_path);
  return folders;
}

PluginFolders without_linked_repeats(PluginFolders folders) {
  std::vector<DefaultPluginFolder> kept;
  for (auto& folder : folders.default_folders) {
    const auto repeated = std::any_of(kept.begin(), kept.end(), [&](const DefaultPluginFolder& earlier) {
      std::error_code error;
      return is_same_form(earlier.format, folder.format) &&
             std::filesystem::equivalent(earlier.folder, folder.folder, error) && !error;
    });
    if (!repeated) kept.push_back(std::move(folder));
  }
  folders.default_folders = std::move(kept);
  return folders;
}

}  // namespace rackward
