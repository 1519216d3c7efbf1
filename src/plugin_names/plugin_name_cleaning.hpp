// Cleaning of plug-in names as bundles and file names spell them.
#pragma once

#include <string>
#include <string_view>

namespace rackward {

std::string clean_plugin_name(std::string_view name);

}  // namespace rackward
