// The folders of the platform this build runs on, for macOS builds.
#include <cstdlib>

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

// The macOS folders have never moved.
void move_earlier_application_files() {}

}  // namespace rackward
