// Where the application keeps its own files on this platform: the data folder (the vendor
// catalogue cache, keys and anything else that must last) and the cache folder (what may be
// thrown away).
#pragma once

#include <filesystem>
#include <optional>

namespace rackward {

// None when the platform cannot say where the user's files go (no home folder).
std::optional<std::filesystem::path> application_data_folder();
std::optional<std::filesystem::path> application_cache_folder();

// Moves the files that earlier versions kept in another place into the data folder, so that an
// update loses nothing. Never fails: a file that cannot be moved stays where it is and is still
// there for the next start.
void move_earlier_application_files();

}  // namespace rackward
