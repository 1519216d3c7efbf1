// What the scan learns of a recognised path before it reads the plug-in's metadata: whether the
// path holds a plug-in of its form at all, and which file on disk it is.
#pragma once

#include <optional>
#include <string>

#include "platform/folder_listing.hpp"
#include "platform/plugin_folders.hpp"
#include "scanner/bundle_listings.hpp"

namespace rackward {

struct PluginFile {
  bool is_plugin = true;
  // The device and inode of the file or folder the path leads to (through symbolic links), which
  // tell a plug-in reached again at another path; none when the path cannot be queried.
  std::optional<FolderIdentity> identity;
};

// Checks what the form asks a plug-in to hold (PluginContents); nothing is loaded or run, and a
// shared object's symbols are read within fixed bounds. The bundle's own listing, when the walk
// has it, gives the identity without a query.
PluginFile examine_plugin_file(const std::string& path, const PluginFormat& format,
                               const BundleListings* bundle = nullptr);

}  // namespace rackward
