// add_plugin_from_path: turns one recognised plug-in path into its Plugin record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/plugin_folders.hpp"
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
void add_plugin_from_path(const std::string& path, const PluginFormat& format, PluginReading& reading);

}  // namespace rackward
