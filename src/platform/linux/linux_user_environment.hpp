// The parts of a Linux user's environment that say where plug-ins and the application's files
// live, read once per use so that the forms built from them are plain functions.
#pragma once

#include <optional>
#include <string>

namespace rackward {

struct LinuxUserEnvironment {
  std::optional<std::string> home = {};  // the user's home folder, absolute
  std::optional<std::string> xdg_data_home = {};
  std::optional<std::string> xdg_cache_home = {};
  std::optional<std::string> vst3_path = {};  // colon-separated folder lists, as the hosts read them
  std::optional<std::string> vst_path = {};
  std::optional<std::string> lxvst_path = {};
  std::optional<std::string> clap_path = {};
  std::optional<std::string> lv2_path = {};
};

// HOME when it is an absolute path, else the home folder of the user database; the variables
// as they are set (an empty one counts as unset).
LinuxUserEnvironment read_linux_user_environment();

}  // namespace rackward
