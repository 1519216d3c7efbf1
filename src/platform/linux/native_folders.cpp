// The folders of the platform this build runs on, for Linux builds.
#include "common/private_folder.hpp"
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

Outcome<std::filesystem::path> private_application_data_folder() {
  const auto folder = application_data_folder();
  if (!folder) return Outcome<std::filesystem::path>::failure("there is no home folder to keep Rackward's files in");
  const auto made = make_private_folder(*folder);
  if (!made.ok()) return Outcome<std::filesystem::path>::failure(made.error());
  return *folder;
}

void move_earlier_application_files() {
  const auto environment = read_linux_user_environment();
  const auto earlier = linux_earlier_data_folder(environment);
  const auto data = linux_application_data_folder(environment);
  if (earlier && data && *earlier != *data) move_application_files(*earlier, *data);
}

}  // namespace rackward
