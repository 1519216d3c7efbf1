// The scan command's body.
#include "scanner/scan_plugins.hpp"

#include "scanner/folder_walk.hpp"
#include "scanner/scan_roots.hpp"

namespace rackward {

std::vector<Plugin> scan_plugins(const ScanOptions& options, const PluginFolders& plugin_folders,
                                 VendorCatalogueCache& catalogue, std::string_view search_page) {
  const auto plan = resolve_scan_roots(options, plugin_folders);
  std::vector<Plugin> results;
  PluginReading reading{catalogue, std::string(search_page), results};
  for (const auto& root : plan.roots) {
    FolderWalk walk{root.format, plan.excludes, reading};
    scan_plugin_directory(root.folder, walk);
  }
  return results;
}

}  // namespace rackward
