// add_plugin_from_path: turns one recognised plug-in path into its Plugin record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/plugin_folders.hpp"
#include "scanner/bundle_listings.hpp"
#include "scanner/plugin_record.hpp"
#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

struct PluginReading {
  VendorCatalogueSource& catalogue;
  std::string search_page;  // the web search engine's search address
  std::vector<Plugin>& results;
};

// Appends at most one record; only a path without a last component, or whose last component is
// not valid UTF-8, adds none.
// The bundle's listings, when the walk has them, spare the opening of metadata files they lack.
void add_plugin_from_path(const std::string& path, const PluginFormat& format, PluginReading& reading,
                          const BundleListings* bundle = nullptr);

}  // namespace rackward
