// The folders of the platform this build runs on, for macOS builds.
#include <cstdlib>

#include "common/private_folder.hpp"
#include "platform/application_folders.hpp"
#include "platform/macos/macos_folders.hpp"

namespace rackward {

PluginFolders native_plugin_folders() {
  auto folders = macos_plugin_folders();
  if (const char* home = std::getenv("HOME")) folders.home_folder = home;
  return folders;
}

std::optional<std::filesystem::path> application_data_folder() {
  return macos_application_data_folder(std::getenv("HOME"));
}

std::optional<std::filesystem::path> application_cache_folder() {
  return macos_application_cache_folder(std::getenv("HOME"));
}

Outcome<std::filesystem::path> private_application_data_folder() {
  const auto folder = application_data_folder();
  if (!folder) return Outcome<std::filesystem::path>::failure("there is no home folder to keep Rackward's files in");
  const auto made = make_private_folder(*folder);
  if (!made.ok()) return Outcome<std::filesystem::path>::failure(made.error());
  return *folder;
}

// The macOS folders have never moved.
void move_earlier_application_files() {}

}  // namespace rackward
