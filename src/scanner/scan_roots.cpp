// Root resolution.
#include "scanner/scan_roots.hpp"

#include "scanner/scan_paths.hpp"

namespace rackward {

ScanPlan resolve_scan_roots(const ScanOptions& options, const PluginFolders& plugin_folders) {
  ScanPlan plan;
  for (const auto& folder : plugin_folders.default_folders) plan.roots.push_back({folder.folder, folder.format});
  for (const auto& folder : unique_folders_to_walk(options.include_paths)) {
    for (const auto& format : plugin_folders.formats) plan.roots.push_back({folder, format});
  }
  plan.excludes = normalized_unique_paths(options.exclude_paths);
  return plan;
}

}  // namespace rackward
