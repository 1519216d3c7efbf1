// Derives the window's bus name from its data folder.
#include "platform/linux/webview_instance_id.hpp"

#include <glib.h>

namespace rackward {

std::string window_instance_id(const std::string& application_id, const std::string& data_folder,
                               const std::string& default_data_folder) {
  if (data_folder == default_data_folder) return application_id;
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, data_folder.c_str(), -1);
  // An element of an id may not begin with a digit, hence the word before the digits.
  std::string id = application_id + ".folder_" + std::string(digest, 32);
  g_free(digest);
  return id;
}

}  // namespace rackward
