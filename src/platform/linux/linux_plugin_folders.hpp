// The Linux plug-in folders: VST3, VST (shared objects, and folders holding one, under the VST and
// LXVST folders), CLAP and LV2, where Linux hosts install and look for them. A folder the user adds
// is also searched for the bundles of the macOS forms.
#pragma once

#include "platform/linux/linux_user_environment.hpp"
#include "platform/plugin_folders.hpp"

namespace rackward {

// Per format, the system folders, the folders under the home folder and then the folders of the
// format's path variables; a folder named twice for one form of a format is kept once, where it
// first appears. Relative entries of a variable are left out: they would depend on the working
// folder. The home folder is kept too: its names are no vendor evidence.
PluginFolders linux_plugin_folders(const LinuxUserEnvironment& environment);

// Leaves out a folder that is, through symbolic links, a folder listed before it for the same
// form of a format (a /usr/lib/lxvst that links to /usr/lib/vst), so that its plug-ins are not
// found twice.
// Folders that do not exist stay: they cost one failed listing and nothing else.
PluginFolders without_linked_repeats(PluginFolders folders);

}  // namespace rackward
