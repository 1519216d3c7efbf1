// Where the application keeps its own files on this platform: the data folder (the vendor
// catalogue cache, keys and anything else that must last) and the cache folder (what may be
// thrown away).
#pragma once

#include <filesystem>
#include <optional>

#include "common/outcome.hpp"

namespace rackward {

// None when the platform cannot say where the user's files go (no home folder).
std::optional<std::filesystem::path> application_data_folder();
std::optional<std::filesystem::path> application_cache_folder();

// The data folder, made for the user only (0700) when it is missing, and closed to other users
// when it is found open to them. Everything that writes into the data folder gets it here.
Outcome<std::filesystem::path> private_application_data_folder();

// Moves the files that earlier versions kept in another place into the data folder, so that an
// update loses nothing. Never fails: a file that cannot be moved stays where it is and is still
// there for the next start.
void move_earlier_application_files();

}  // namespace rackward
