// The application's folders on Linux, after the XDG base directory conventions: data under
// $XDG_DATA_HOME/rackward (~/.local/share/rackward), caches under $XDG_CACHE_HOME/rackward
// (~/.cache/rackward).
#pragma once

#include <filesystem>
#include <optional>

#include "platform/linux/linux_user_environment.hpp"

namespace rackward {

// An XDG variable that is not an absolute path is ignored, as the conventions ask.
std::optional<std::filesystem::path> linux_application_data_folder(const LinuxUserEnvironment& environment);
std::optional<std::filesystem::path> linux_application_cache_folder(const LinuxUserEnvironment& environment);

// Where builds that used the macOS layout on Linux kept the catalogue cache:
// ~/Library/Application Support/Rackward.
std::optional<std::filesystem::path> linux_earlier_data_folder(const LinuxUserEnvironment& environment);

// Moves every regular file of the earlier folder that the data folder does not have yet, then
// removes the earlier folder and its "Application Support" and "Library" parents when they are
// left empty. A file that the data folder already has is left where it is.
void move_application_files(const std::filesystem::path& earlier_folder, const std::filesystem::path& data_folder);

}  // namespace rackward
