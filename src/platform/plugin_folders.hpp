// PluginFolders: where this platform keeps plug-ins, and what a plug-in of each format looks like
// on it. The scanner walks these folders by default and every extra folder once per format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// What a path with a format's ending must hold to be a plug-in of that format.
enum class PluginContents {
  anything,  // the ending alone makes a plug-in
  // A shared object: one in ELF form is a plug-in only when it exports a VST entry point
  // ("VSTPluginMain" or "main"), as suites lay their shared code beside thin plug-ins; a file
  // that is not ELF, or cannot be read, counts as a plug-in.
  vst_entry_point,
  // A folder holding a shared object (".so") directly, as some frameworks build a VST on Linux.
  shared_object_inside,
};

struct PluginFormat {
  std::string_view name;       // "VST3", "VST", "AU", "CLAP", "AAX" or "LV2"
  std::string_view extension;  // lower-case ending that marks a plug-in of this format
  // Endings of folders that the walk for this format does not enter. Bundles of other formats
  // can hold files that merely end like this format's plug-ins (a Linux VST3 bundle holds ".so"
  // files that are not VST plug-ins).
  std::vector<std::string_view> folders_not_entered = {};
  PluginContents contents = PluginContents::anything;
};

struct DefaultPluginFolder {
  std::string folder;
  PluginFormat format;
};

struct PluginFolders {
  // In the fixed format order; a format name may come twice, once per form on disk.
  std::vector<PluginFormat> formats;
  std::vector<DefaultPluginFolder> default_folders;  // grouped by format, in format order
  // The user's home folder, whose names say nothing of a plug-in's maker; empty when unknown.
  std::string home_folder = {};
};

// The form for the platform this build runs on; the environment is read at each call.
PluginFolders native_plugin_folders();

}  // namespace rackward
