// scan_plugins: the whole scan, from options to the list of plug-in records.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/package_database.hpp"
#include "platform/plugin_folders.hpp"
#include "scanner/plugin_reading_queue.hpp"
#include "scanner/plugin_record.hpp"
#include "scanner/scan_options.hpp"
#include "vendors/vendor_catalogue_cache.hpp"
#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

// Walks the platform's plug-in folders, then every extra folder once per format; never fails. The
// records come in walk order, not sorted. A plug-in file or bundle that the walk reaches again at
// another path (through a symbolic link) is listed once, at the path found first; a path found under
// two roots is listed under each. The catalogue is loaded at the first lookup and that one
// catalogue serves the whole scan.
// The plug-ins are read on default_plugin_readers() threads while the walk goes on.
std::vector<Plugin> scan_plugins(const ScanOptions& options, const PluginFolders& plugin_folders,
                                 VendorCatalogueSource& catalogue, std::string_view search_page);

// The same scan with this many readers (the walking thread among them); the records are the same
// whatever their number.
std::vector<Plugin> scan_plugins(const ScanOptions& options, const PluginFolders& plugin_folders,
                                 VendorCatalogueSource& catalogue, std::string_view search_page, std::size_t readers);

// Where a scan stands, for a terminal that shows it.
struct ScanProgress {
  std::size_t folders_walked = 0;  // folders whose walk has ended
  std::size_t folders = 0;         // folders to walk (a folder named for several formats is walked once)
  std::string folder;              // the folder being walked; empty when the walks are over
  std::size_t plugins_found = 0;   // plug-in files and bundles found so far
};
using ScanProgressListener = std::function<void(const ScanProgress&)>;

// The scan with the system's package database: each plug-in that a package owns carries the
// package's name, and its maker, home page and version as evidence and fallbacks. The database is
// read once, at the first plug-in found. A listener, when given, is told as each folder's walk
// begins and once when all have ended.
std::vector<Plugin> scan_plugins(const ScanOptions& options, const PluginFolders& plugin_folders,
                                 VendorCatalogueSource& catalogue, std::string_view search_page,
                                 PackageDatabase& packages, std::size_t readers = default_plugin_readers(),
                                 const ScanProgressListener& progress = {});

}  // namespace rackward
