// Folders that only their owner may enter (0700): the application's data folder holds the notes
// keys, the window's storage and the other files that are the user's alone.
#pragma once

#include <filesystem>

#include "common/outcome.hpp"

namespace rackward {

// Makes the folder (0700) with any missing parents (made as usual), or closes a folder that is
// already there to everyone but its owner. A link in the folder's place is followed, since a
// user may keep the folder elsewhere; what it leads to must be a folder.
Outcome<Nothing> make_private_folder(const std::filesystem::path& folder);

}  // namespace rackward
