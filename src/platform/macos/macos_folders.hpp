// The macOS plug-in folders and the application's folders under the user's Library.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/plugin_folders.hpp"

namespace rackward {

// The five system-wide plug-in folders, one per format; the per-user folders are not scanned
// unless the user adds them.
PluginFolders macos_plugin_folders();

// $HOME/Library/Application Support/Rackward and $HOME/Library/Caches/Rackward, HOME taken as it
// is; none when HOME is not set (home is null).
std::optional<std::filesystem::path> macos_application_data_folder(const char* home);
std::optional<std::filesystem::path> macos_application_cache_folder(const char* home);

}  // namespace rackward
