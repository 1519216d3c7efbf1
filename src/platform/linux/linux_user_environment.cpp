// Reading the user's environment. The home folder falls back to the user database, as the
// desktop's own libraries do, so that a session started without HOME still finds its folders.
#include "platform/linux/linux_user_environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace rackward {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> home_from_user_database() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  if (found->pw_dir == nullptr || found->pw_dir[0] != '/') return std::nullopt;
  return std::string(found->pw_dir);
}

}  // namespace

LinuxUserEnvironment read_linux_user_environment() {
  auto home = variable("HOME");
  if (!home || !home->starts_with('/')) home = home_from_user_database();
  return LinuxUserEnvironment{
      .home = std::move(home),
      .xdg_data_home = variable("XDG_DATA_HOME"),
      .xdg_cache_home = variable("XDG_CACHE_HOME"),
      .vst3_path = variable("VST3_PATH"),
      .vst_path = variable("VST_PATH"),
      .lxvst_path = variable("LXVST_PATH"),
      .clap_path = variable("CLAP_PATH"),
      .lv2_path = variable("LV2_PATH"),
  };
}

}  // namespace rackward
