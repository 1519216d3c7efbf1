// The depth-first walk of a folder, recognising plug-ins by the ending of their path. One walk
// serves every scan root that names the same folder: it looks for all their formats at once and
// keeps each format's findings apart, exactly as separate walks for each format would find them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_listing.hpp"
#include "platform/plugin_folders.hpp"
#include "scanner/bundle_listings.hpp"
#include "scanner/plugin_reading_queue.hpp"

namespace rackward {

// What one walk finds for one format (its plug-ins' slots in the reading queue, in walk order),
// and the real folders that this format's walk has entered on
// a path through a symbolic link. Links that fan out (folders each holding two links to the next)
// would otherwise make the walk visit 2^N folders; with this record each real folder is walked for
// a format at most once through links and once directly.
struct FormatFindings {
  const PluginFormat& format;
  std::vector<std::size_t> found = {};
  std::set<FolderIdentity> walked_through_links = {};
};

// Bit i stands for formats[i] of the walk.
using FormatSet = std::uint64_t;
inline constexpr std::size_t most_formats_per_walk = 64;

struct FolderWalk {
  std::vector<FormatFindings>& formats;  // at most most_formats_per_walk
  PluginReadingQueue& reading;
  const std::vector<std::string>& excludes;
  // The real folders from the root down to the folder being walked; a symbolic link back to one
  // of them would otherwise make the walk endless.
  std::vector<FolderIdentity> chain = {};
  // The plug-in bundles whose records wait until the walk has gone through them for other formats.
  std::vector<BundleListings*> open_bundles = {};
};

// How the walk reached a folder: only along real folders, or through a symbolic link somewhere on
// its path from the root.
enum class FolderReach { direct, through_link };

// Walks folder recursively in directory-listing order for the formats in looking_for; anything
// that cannot be listed or read is skipped without a message.
void scan_plugin_directory(const std::string& folder, FolderWalk& walk, FormatSet looking_for,
                           FolderReach reach = FolderReach::direct);

// Whether a path's last bytes spell the extension, whatever the case of its letters.
bool path_has_extension(std::string_view path, std::string_view extension);

// Whether the walk for this format stays out of a folder with this path.
bool is_bundle_not_entered(std::string_view path, const PluginFormat& format);

}  // namespace rackward
