// What a folder entry is to the walk: a folder, a symbolic link to one, or anything else.
#pragma once

#include <string>

#include "platform/folder_listing.hpp"

namespace rackward {

enum class EntryKind { other, folder, link_to_folder };

// Symbolic links are followed; the listing's type spares a query for everything but links.
EntryKind entry_kind(const FolderEntry& entry, const std::string& path);

}  // namespace rackward
