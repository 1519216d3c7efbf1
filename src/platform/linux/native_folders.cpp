// The folders of the platform this build runs on, for Linux builds.
#include "platform/application_folders.hpp"
#include "platform/linux/linux_application_folders.hpp"
#include "platform/linux/linux_plugin_folders.hpp"

namespace rackward {

PluginFolders native_plugin_folders() {
  return without_linked_repeats(linux_plugin_folders(read_linux_user_environment()));
}

std::optional<std::filesystem::path> application_data_folder() {
  return linux_application_data_folder(read_linux_user_environment());
}

std::optional<std::filesystem::path> application_cache_folder() {
  return linux_application_cache_folder(read_linux_user_environment());
}

void move_earlier_application_files() {
  const auto environment = read_linux_user_environment();
  const auto earlier = linux_earlier_data_folder(environment);
  const auto data = linux_application_data_folder(environment);
  if (earlier && data && *earlier != *data) move_application_files(*earlier, *data);
}

}  // namespace rackward
