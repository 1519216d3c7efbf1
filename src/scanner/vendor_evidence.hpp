// The vendor evidence of one plug-in, gathered in its fixed order, and the install-path name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/bundle_metadata.hpp"
#include "vendors/vendor_matching.hpp"

namespace rackward {

// The innermost folder of the plug-in's parent path that is not a generic folder name such as
// "Plug-Ins", "VST3" or "lib", nor a folder of a home folder's path (home_folder, the user's own,
// when known, and /home/NAME and /Users/NAME); "/" when only the root is left; none when nothing is.
std::optional<std::string> install_path_name(std::string_view path_text, std::string_view home_folder = {});

// name is the cleaned name, path_text the path as text, file_name the name as on disk, home_folder
// the user's home folder (empty when unknown).
std::vector<VendorEvidence> gather_vendor_evidence(const BundleMetadata& metadata, std::string_view name,
                                                   std::string_view path_text, std::string_view file_name,
                                                   std::string_view home_folder);

}  // namespace rackward
