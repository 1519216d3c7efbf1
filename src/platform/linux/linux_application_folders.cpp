// The application's folders on Linux and the move from the earlier place.
#include "platform/linux/linux_application_folders.hpp"

#include <initializer_list>
#include <string>
#include <system_error>

#include "common/private_folder.hpp"

namespace rackward {
namespace {

constexpr const char* folder_name = "rackward";

std::optional<std::filesystem::path> base_folder(const std::optional<std::string>& variable,
                                                 const std::optional<std::string>& home, const char* below_home) {
  if (variable && variable->starts_with('/')) return std::filesystem::path(*variable);
  if (home) return std::filesystem::path(*home) / below_home;
  return std::nullopt;
}

// A rename where both places lie on one file system, else a copy and a removal.
void move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return;
  if (error != std::errc::cross_device_link) return;
  const auto partial = to.string() + ".partial";
  if (!std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, error)) return;
  std::filesystem::rename(partial, to, error);
  if (error) {
    std::filesystem::remove(partial, error);
    return;
  }
  std::filesystem::remove(from, error);
}

}  // namespace

std::optional<std::filesystem::path> linux_application_data_folder(const LinuxUserEnvironment& environment) {
  const auto base = base_folder(environment.xdg_data_home, environment.home, ".local/share");
  if (!base) return std::nullopt;
  return *base / folder_name;
}

std::optional<std::filesystem::path> linux_application_cache_folder(const LinuxUserEnvironment& environment) {
  const auto base = base_folder(environment.xdg_cache_home, environment.home, ".cache");
  if (!base) return std::nullopt;
  return *base / folder_name;
}

std::optional<std::filesystem::path> linux_earlier_data_folder(const LinuxUserEnvironment& environment) {
  if (!environment.home) return std::nullopt;
  return std::filesystem::path(*environment.home) / "Library" / "Application Support" / "Rackward";
}

void move_application_files(const std::filesystem::path& earlier_folder, const std::filesystem::path& data_folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(earlier_folder, error))) return;
  std::filesystem::directory_iterator entries(earlier_folder, error);
  if (error) return;
  for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
    const auto& entry = *entries;
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    const auto target = data_folder / entry.path().filename();
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) continue;
    if (!make_private_folder(data_folder).ok()) return;
    move_file(entry.path(), target);
  }
  // Only folders left empty go; remove refuses a folder that still holds anything.
  auto folder = earlier_folder;
  for (const auto* name : {"Rackward", "Application Support", "Library"}) {
    if (folder.filename() != name || !std::filesystem::remove(folder, error)) return;
    folder = folder.parent_path();
  }
}

}  // namespace rackward
