// The depth-first walk of one scan root, recognising plug-ins by the ending of their path.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugin_folders.hpp"
#include "scanner/folder_identity.hpp"
#include "scanner/plugin_reader.hpp"

namespace rackward {

struct FolderWalk {
  const PluginFormat& format;
  const std::vector<std::string>& excludes;
  PluginReading& reading;
  // The real folders from the root down to the folder being walked; a symbolic link back to one
  // of them would otherwise make the walk endless.
  std::vector<FolderIdentity> chain = {};
  // Every real folder walked on a path that passes through a symbolic link. Links that fan out
  // (folders each holding two links to the next) would otherwise make the walk visit 2^N folders;
  // with this record each real folder is walked at most once through links and once directly.
  std::set<FolderIdentity> walked_through_links = {};
};

// How the walk reached a folder: only along real folders, or through a symbolic link somewhere on
// its path from the root.
enum class FolderReach { direct, through_link };

// Walks folder recursively in directory-listing order; anything that cannot be listed or read is
// skipped without a message.
void scan_plugin_directory(const std::filesystem::path& folder, FolderWalk& walk,
                           FolderReach reach = FolderReach::direct);

// Whether a path's last bytes spell the extension, whatever the case of its letters.
bool path_has_extension(std::string_view path, std::string_view extension);

// Whether the walk for this format stays out of a folder with this path.
bool is_bundle_not_entered(std::string_view path, const PluginFormat& format);

}  // namespace rackward
