// The scan roots: the platform's plug-in folders, then every extra folder once per format, with
// the exclude list that applies to the whole scan.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/plugin_folders.hpp"
#include "scanner/scan_options.hpp"

namespace rackward {

struct ScanRoot {
  std::string folder;
  PluginFormat format;
};

struct ScanPlan {
  std::vector<ScanRoot> roots;
  std::vector<std::string> excludes;  // comparison forms
};

// Extra folders are walked under their comparison form, exactly as given otherwise: no "~"
// expansion and no resolution of relative paths.
ScanPlan resolve_scan_roots(const ScanOptions& options, const PluginFolders& plugin_folders);

}  // namespace rackward
