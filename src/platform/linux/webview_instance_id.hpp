// The name on the session bus that makes one window per data folder: the application's own id for
// the per-user folder, and a name derived from the folder for any other.
#pragma once

#include <string>

namespace rackward {

// application_id for the default data folder; otherwise application_id followed by
// ".folder_" and 32 hexadecimal digits of the folder's SHA-256, a valid application id.
std::string window_instance_id(const std::string& application_id, const std::string& data_folder,
                               const std::string& default_data_folder);

}  // namespace rackward
