// read_plugin and add_plugin_from_path: turn one recognised plug-in path into its Plugin record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugin_folders.hpp"
#include "scanner/bundle_listings.hpp"
#include "scanner/plugin_record.hpp"
#include "scanner/scan_packages.hpp"
#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

struct PluginReading {
  VendorCatalogueSource& catalogue;
  std::string search_page;  // the web search engine's search address
  std::vector<Plugin>& results;
  std::string home_folder = {};  // the user's home folder, empty when unknown
};

// The record of one plug-in, taking the path as a plug-in of the format (examine_plugin_file
// tells); none only for a path without a last component, or whose last component is not valid
// UTF-8. It touches no state but the catalogue's, so several threads may read plug-ins at once
// over one catalogue that is safe to load from several threads. The home folder's names are no
// vendor evidence. The bundle's listings, when the walk has them, spare the opening of metadata
// files they lack. None also for an LV2 folder that is no plug-in (lv2_bundle.hpp). With the
// scan's packages, a plug-in that a package owns carries its name and its evidence
// (package_evidence.hpp).
std::optional<Plugin> read_plugin(const std::string& path, const PluginFormat& format, VendorCatalogueSource& catalogue,
                                  std::string_view search_page, std::string_view home_folder = {},
                                  const BundleListings* bundle = nullptr, ScanPackages* packages = nullptr);

// Appends at most one record; a path that holds no plug-in of the format (examine_plugin_file), or
// that has no last component, or whose last component is not valid UTF-8, adds none.
// The bundle's listings, when the walk has them, spare the opening of metadata files they lack.
void add_plugin_from_path(const std::string& path, const PluginFormat& format, PluginReading& reading,
                          const BundleListings* bundle = nullptr);

}  // namespace rackward
